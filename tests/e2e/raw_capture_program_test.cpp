// SPDX-License-Identifier: GPL-3.0-or-later
// The station program hearing raw samples on its standard input, as a small computer with an
// SDR feeds it (`rtl_fm ... | tarnwick --capture-raw -`), from a writer that pauses halfway.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav/wav_file.h"
#include "child_process.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "publish/grabs/grab_scales.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/wav_hell.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempFolder;
using testing::WaitToSay;
using testing::WriteAll;

// A Hell text written into the station's standard input by a writer that stops for 5 s in
// the middle: the station waits for it, says the pause and its end, and the Hell picture it
// grabs at exit is, pixel for pixel, what `hell` paints of the same audio: nothing lost,
// nothing made up for the pause.
TEST(RawCaptureProgramTest, ATextWrittenWithAPauseGrabsAsHellPaintsTheSameAudio) {
  TempFolder folder;
  const auto path = [&](const std::string& name) { return folder.Path() / name; };
  std::string said;
  ASSERT_EQ(testing::RunToEnd({TARNWICK_CLI, "send", "CQ", path("sent.wav").string(), "--level",
                               "-20", "--noise", "-30"},
                              folder.Path(), "tarnwick-cli", 60s, &said),
            0)
      << said;
  WavReader reader;
  ASSERT_TRUE(reader.Open(path("sent.wav").string())) << reader.Error();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.FrameCount()));
  ASSERT_EQ(reader.Read(samples.data(), reader.FrameCount()), reader.FrameCount());
  // Whole blocks, and two columns of silence after the text, so that its last column is
  // finished before the stream ends.
  samples.resize(samples.size() / kBlockLength * kBlockLength + 2 * kHellCellHeight * kBlockLength,
                 0);
  const std::int64_t blocks = static_cast<std::int64_t>(samples.size()) / kBlockLength;
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path("heard.wav").string())) << writer.Error();
    ASSERT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size())));
    ASSERT_TRUE(writer.Close());
  }
  const WavHellResult hell = RenderHellOfWav(path("heard.wav"), 10, 0);
  ASSERT_TRUE(hell.picture) << hell.error;
  std::vector<unsigned char> bytes;
  for (std::int16_t s : samples) {
    const auto v = static_cast<std::uint16_t>(s);
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }

  const std::filesystem::path station = path("station");
  const std::filesystem::path grabs = path("grabs");
  std::filesystem::create_directories(station);
  std::filesystem::create_directories(grabs);
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ChildProcess program({TARNWICK_STATION, "--folder", station.string(), "--capture-raw", "-",
                        "--playback-wav", path("tx.wav").string(), "--grab", grabs.string()},
                       folder.Path(), "tarnwick", pipe[0]);
  ::close(pipe[0]);
  const std::size_t half = bytes.size() / 2 + 1;  // a sample cut in two by the pause
  std::thread writer([&] {
    WriteAll(pipe[1], bytes.data(), half);
    std::this_thread::sleep_for(5s);
    WriteAll(pipe[1], bytes.data() + half, bytes.size() - half);
    ::close(pipe[1]);
  });
  const bool ended = WaitToSay(program, "end of the capture stream '-'", 90s);
  writer.join();
  ASSERT_TRUE(ended) << program.Said();
  EXPECT_NE(program.Errors().find("end of the capture stream '-' after " + std::to_string(blocks) +
                                  " blocks: its writer closed it"),
            std::string::npos)
      << program.Said();
  EXPECT_NE(program.Errors().find("the capture stream '-' has sent nothing for 1.5 s: the picture "
                                  "waits for it"),
            std::string::npos)
      << program.Said();
  const std::size_t goesOn = program.Errors().find("the capture stream '-' goes on after ");
  ASSERT_NE(goesOn, std::string::npos) << program.Said();
  const double pause = std::atof(program.Errors().c_str() + goesOn + 37);
  EXPECT_GT(pause, 3.5) << program.Said();
  EXPECT_LT(pause, 5.5) << program.Said();
  EXPECT_EQ(program.Errors().find("Audio input lost"), std::string::npos) << program.Said();
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.Wait(20s)) << program.Said();

  const QImage grabbed(QString::fromStdString((grabs / "latest-hell.png").string()));
  ASSERT_FALSE(grabbed.isNull()) << program.Said();
  const PixelSurface& expected = *hell.picture;
  const int left = kGrabAreaLeft + 521 - expected.Width();
  for (int x = 0; x < expected.Width(); ++x) {
    for (int y = 0; y < expected.Height(); ++y) {
      const Rgb want = expected.Pixel(x, y);
      // The grab stands the channels the other way up, each one's rows as they are.
      const int shownY = HellChannelTop(y / kHellChannelHeight) + y % kHellChannelHeight;
      ASSERT_EQ(grabbed.pixel(left + x, kGrabAreaTop + shownY),
                qRgb(want.red, want.green, want.blue))
          << "column " << x << ", row " << y;
    }
  }
}

}  // namespace
}  // namespace tarnwick
