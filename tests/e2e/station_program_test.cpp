// SPDX-License-Identifier: GPL-3.0-or-later
// The station program itself, started as a person or a script starts it and then left alone:
// nobody answers its boxes, and what it receives is a WAV file.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav/wav_file.h"
#include "child_process.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/deep_hell_display.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempFolder;
using testing::WaitToSay;

class StationProgramTest : public ::testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }

  void RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TARNWICK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string said;
    ASSERT_EQ(testing::RunToEnd(argv, folder.Path(), "tarnwick-cli", 60s, &said), 0) << said;
  }

  TempFolder folder;
};

// A first start: no configuration file, so the station warns "No Configuration File !" and
// nobody is there to press OK. The station receives all the same: the capture starts behind
// the box, and the picture grabbed at the end shows the text of the file.
TEST_F(StationProgramTest, AFirstStartThatNobodyAnswersStillReceivesAndGrabs) {
  const std::string sent = Path("sent.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", "1", sent}));
  ASSERT_NO_FATAL_FAILURE(
      RunCli({"hell", sent, Path("sent.png").string(), "--sensitivity",
              std::to_string(kStartSensitivity), "--threshold", std::to_string(kStartThreshold)}));
  // The station hears the text and then enough silence for the column that holds its end to
  // be finished before the file ends.
  WavReader reader;
  ASSERT_TRUE(reader.Open(sent)) << reader.Error();
  std::vector<std::int16_t> samples(static_cast<size_t>(reader.FrameCount()));
  ASSERT_EQ(reader.Read(samples.data(), reader.FrameCount()), reader.FrameCount());
  const int sentBlocks = static_cast<int>(samples.size()) / kBlockLength;
  samples.resize(samples.size() + 2 * kHellCellHeight * kBlockLength, 0);
  const std::string heardWav = Path("heard.wav").string();
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(heardWav)) << writer.Error();
    ASSERT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size())));
    ASSERT_TRUE(writer.Close());
  }
  const std::filesystem::path station = Path("station");
  const std::filesystem::path grabs = Path("grabs");
  std::filesystem::create_directories(station);
  std::filesystem::create_directories(grabs);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ChildProcess program(
      {TARNWICK_STATION, "--folder", station.string(), "--capture-wav", heardWav, "--pace", "max",
       "--playback-wav", Path("tx.wav").string(), "--grab", grabs.string()},
      folder.Path(), "tarnwick");
  ASSERT_TRUE(WaitToSay(program, "end of the capture file", 60s))
      << "the station did not receive the file while its box stood unanswered\n"
      << program.Said();
  ASSERT_TRUE(program.Signal(SIGTERM));
  const auto ended = program.Wait(20s);
  ASSERT_TRUE(ended) << program.Said();
  EXPECT_EQ(*ended, 128 + SIGTERM) << program.Said();
  EXPECT_NE(program.Errors().find("No Configuration File !"), std::string::npos) << program.Said();

  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(grabs)) {
    if (entry.path().string().ends_with("-hell.png") &&
        entry.path().filename() != "latest-hell.png") {
      pictures.push_back(entry.path());
    }
  }
  // The grab at exit, the last: one more when the run crossed the end of a grab period by the
  // clock.
  ASSERT_GE(pictures.size(), 1u) << "a grab at exit\n" << program.Said();
  ASSERT_LE(pictures.size(), 2u) << program.Said();
  const QImage grabbed(QString::fromStdString((grabs / "latest-hell.png").string()));
  const QImage reference(QString::fromStdString(Path("sent.png").string()));
  ASSERT_FALSE(grabbed.isNull());
  ASSERT_FALSE(reference.isNull());
  const auto sentPasses = testing::PassesOf(reference, sentBlocks);
  // The Hell display stands in the grab beside its caption and scale.
  const QImage hell = testing::HellDisplayOfGrab(grabbed);
  const auto heard = testing::PassesOf(hell, (hell.width() - 1) * kHellCellHeight);
  EXPECT_TRUE(testing::HeardAsSent(sentPasses, heard));

  // The deep view, grabbed beside it, is the deep view tarnwick-cli paints of the same file,
  // pixel for pixel: the same blocks through the same view and grey scale, its newest column
  // at the right edge of the page.
  ASSERT_NO_FATAL_FAILURE(RunCli({"hell", heardWav, Path("deep.png").string(), "--deep"}));
  const QImage whole(QString::fromStdString(Path("deep.png").string()));
  const QImage deep(QString::fromStdString((grabs / "latest-deep.png").string()));
  ASSERT_FALSE(whole.isNull());
  // Under it the Hell picture's time scale: the page spans the same columns.
  ASSERT_EQ(deep.size(), QSize(kGrabAreaLeft + 521 + kGrabRightMargin,
                               kGrabAreaTop + 1120 + kGrabTimeScaleHeight));
  const int heardBlocks = static_cast<int>(samples.size()) / kBlockLength;
  // Columns whose 14 blocks were all heard; the page's right edge goes on holding the one
  // before until the next blocks paint over it, where the file's picture is white.
  const int whole14 = heardBlocks / kHellCellHeight;
  const int right = 520 - whole14;
  ASSERT_GE(right, 0);
  ASSERT_GE(whole.width(), whole14);
  int differing = 0;
  for (int c = 0; c < whole14; ++c) {
    for (int y = 0; y < whole.height(); ++y) {
      // The grab stands the lines the other way up, the highest at the top.
      const int shownY =
          kDeepCellHeight * (kDeepLineCount - 1 - y / kDeepCellHeight) + y % kDeepCellHeight;
      differing +=
          deep.pixel(kGrabAreaLeft + right + c, kGrabAreaTop + shownY) != whole.pixel(c, y);
    }
  }
  EXPECT_EQ(differing, 0) << "of " << whole14 << " columns";
}

// The window asks for DejaVu Sans in its semi-condensed cut, which only fonts-dejavu-extra
// has; without it the font system drew the plain cut silently and the captions overran their
// places. The station says so on stderr, and says nothing where the face is there.
TEST_F(StationProgramTest, SaysOnStderrWhenTheWindowsFontIsMissing) {
  // A font system that knows only what fonts-dejavu-core installs.
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
  const std::filesystem::path fonts = Path("fonts");
  std::filesystem::create_directories(fonts);
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    if (!std::filesystem::exists(dejavu / face)) GTEST_SKIP() << dejavu / face << " is missing";
    std::filesystem::create_symlink(dejavu / face, fonts / face);
  }
  const std::filesystem::path config = Path("fonts.conf");
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                        << "<fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                        << Path("font-cache").string() << "</cachedir></fontconfig>\n";
  const std::string wav = Path("short.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", "E", wav}));
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const bool coreOnly : {true, false}) {
    SCOPED_TRACE(coreOnly ? "only fonts-dejavu-core" : "the system's fonts");
    if (coreOnly) {
      setenv("FONTCONFIG_FILE", config.c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
    ChildProcess program({TARNWICK_STATION, "--folder", folder.Path().string(), "--capture-wav",
                          wav, "--pace", "max", "--playback-wav", Path("tx.wav").string()},
                         folder.Path(), coreOnly ? "tarnwick-core-fonts" : "tarnwick");
    ASSERT_TRUE(WaitToSay(program, "end of the capture file", 60s)) << program.Said();
    program.Stop();
    const bool said = program.Errors().find(
                          "the window's font, DejaVu Sans Condensed, is not "
                          "installed") != std::string::npos;
    EXPECT_EQ(said, coreOnly) << program.Said();
  }
  unsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace tarnwick
