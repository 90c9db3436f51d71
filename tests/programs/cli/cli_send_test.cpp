// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "programs/cli/cli_commands.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Runs the send command inside the test process through cli::RunSend and checks its exit code,
// both output streams and the file left behind. Send() builds the argument array and captures the
// streams around the call, and Lines() counts newlines so that a refusal can be held to one line
// of message.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Send(std::vector<std::string> args) {
  // With no arguments the vector stays empty: the command gets a count of 0 and a pointer it must
  // not read.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = cli::RunSend(static_cast<int>(argv.size()), argv.data());
  Outcome o{code, ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr()};
  return o;
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CliSendTest, WritesTheTransmissionAtTheChosenSpeed) {
  TempFolder folder;
  const std::string out = (folder.Path() / "a.wav").string();
  const Outcome o = Send({"A", out, "--speed", "4"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  WavReader reader;
  ASSERT_TRUE(reader.Open(out)) << reader.Error();
  // The sum is 313 blocks, and the match is exact, so a block too many or too few fails.
  EXPECT_EQ(reader.FrameCount(), (2 + 1 + 308 + 1 + 1) * kBlockLength);
}

TEST(CliSendTest, HelpSaysWhatHappensToCharactersWithoutAGlyph) {
  const Outcome o = Send({"--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("dropped"), std::string::npos) << o.out;
  EXPECT_EQ(o.err, "");
}

TEST(CliSendTest, BadArgumentsGetOneLineAndAFailureAndWriteNothing) {
  TempFolder folder;
  const std::string out = (folder.Path() / "x.wav").string();
  const std::string unwritable = (folder.Path() / "missing" / "x.wav").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"TEXT"},
           {"TEXT", out, "--speed"},
           {"TEXT", out, "--speed", "3"},
           {"TEXT", out, "--speed", "fast"},
           {"TEXT", out, "--loud"},
           {"TEXT", out, "extra"},
           {"TEXT", ""},
           {"TEXT", unwritable},
       }) {
    const Outcome o = Send(args);
    EXPECT_NE(o.code, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(o.out, "");
  }
  // The nine cases share one folder, so this single look after the loop covers a file left by any
  // of them.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
}  // namespace tarnwick
