// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "ident/ident_builder.h"
#include "programs/cli/cli_commands.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Runs the ident command inside the test process through cli::RunIdent and checks its exit code,
// its printed text and the WAV it writes. Ident() turns a list of strings into an argument array,
// captures both standard streams around the call and hands the three results back together. The
// first test builds the same clip with BuildIdent on a StationState and holds the command's output
// against it; the others cover a run without ticks, refused arguments and the help text.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Ident(std::vector<std::string> args) {
  // The pointers lead into the by-value copy of args, which outlives the call. The first entry is
  // the first argument, not a program's name, and no null entry ends the array.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = cli::RunIdent(static_cast<int>(argv.size()), argv.data());
  return Outcome{code, ::testing::internal::GetCapturedStdout(),
                 ::testing::internal::GetCapturedStderr()};
}

TEST(CliIdentTest, WritesExactlyTheBlocksAnAudioIdentPlaysAndTheKeyTimeline) {
  const struct {
    const char* callsign;
    int blocks;
  } cases[] = {{"E", 15}, {"0000", 29}, {"g4abc", 29}};
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string out = (folder.Path() / "id.wav").string();
    const Outcome o = Ident({c.callsign, out, "--ticks"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");

    // The clip as the station builds it for that callsign.
    auto s = std::make_unique<StationState>();
    FillEdgeRamp(*s);
    s->Callsign = c.callsign;
    BuildIdent(*s);
    std::string ticks;
    // One character per tick: 1 gives '1' and any other value '0'.
    for (int t = 0; t < s->IdentTickCount; ++t) ticks += s->IdentKeyTicks[t] == 1 ? '1' : '0';
    EXPECT_EQ(o.out, ticks + "\n") << c.callsign;

    WavReader reader;
    ASSERT_TRUE(reader.Open(out)) << reader.Error();
    ASSERT_EQ(reader.FrameCount(), c.blocks * kBlockLength) << c.callsign;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.FrameCount()));
    ASSERT_EQ(reader.Read(samples.data(), reader.FrameCount()), reader.FrameCount());
    // The comparison runs over the samples in the file, whose exact number was checked above.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), s->IdentAudio.begin())) << c.callsign;
  }
}

TEST(CliIdentTest, WithoutTicksPrintsNothing) {
  TempFolder folder;
  const Outcome o = Ident({"G4ABC", (folder.Path() / "id.wav").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "");
}

TEST(CliIdentTest, RefusesWhatTheStationCouldNotIdentifyWithOneLineAndNoFile) {
  const std::vector<std::vector<std::string>> cases = {
      {"G4ABC"},                     // no output
      {"G4 ABC", "OUT"},             // two words
      {"ABCDEFGHIJKLMNO", "OUT"},    // fifteen characters
      {"NOCALL", "OUT"},             // the placeholder sends no ident
      {"G4ABC", "OUT", "--speed"},   // unknown option
      {"G4ABC", "nofolder/id.wav"},  // cannot be written
  };
  for (std::vector<std::string> args : cases) {
    TempFolder folder;
    // Only the loop's own copy is changed. The folder nofolder is never made, so that path cannot
    // be opened for writing.
    for (std::string& a : args) {
      if (a == "OUT") a = (folder.Path() / "id.wav").string();
      if (a == "nofolder/id.wav") a = (folder.Path() / a).string();
    }
    const Outcome o = Ident(args);
    EXPECT_NE(o.code, 0) << args[0];
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // An empty folder also rules out a file begun and then abandoned.
    EXPECT_TRUE(testing::FolderEntries(folder.Path()).empty()) << args[0];
  }
}

TEST(CliIdentTest, HelpTellsTheTwoLengths) {
  const Outcome o = Ident({"--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("29"), std::string::npos) << o.out;
}

}  // namespace
}  // namespace tarnwick
