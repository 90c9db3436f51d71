// SPDX-License-Identifier: GPL-3.0-or-later
// The command run after each grab: split into words as a shell splits them and run without
// one, so that no file's name is ever read as a command; bounded in time; its words said on
// stderr.
#include "publish/uploads/grab_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

TEST(GrabCommand, IsSplitIntoWordsAsAShellSplitsThem) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"rsync -a --inplace", {"rsync", "-a", "--inplace"}},
      {"  lftp\t-e  'put a; bye'  host ", {"lftp", "-e", "put a; bye", "host"}},
      {R"(cp "my grabs"/ x\ y)", {"cp", "my grabs/", "x y"}},
      {R"(echo "a \"q\" \$HOME \n")", {"echo", R"(a "q" $HOME \n)"}},
      {"echo $HOME `date` *.png ;", {"echo", "$HOME", "`date`", "*.png", ";"}},
      {"''", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitCommandWords(c.text, words, error)) << c.text << ": " << error;
    EXPECT_EQ(words, c.words) << c.text;
  }
  for (const char* bad : {"", "   ", "rsync 'a", "rsync \"a"}) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(SplitCommandWords(bad, words, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// A file name that a shell would take for commands is only a word: nothing is run from it.
TEST(GrabCommand, GivesTheFilesAsWordsThatNoShellReads) {
  testing::TempFolder folder;
  const std::filesystem::path list = folder.Path() / "args";
  const std::filesystem::path trap = folder.Path() / "trap";
  const std::string name = "x $(touch " + trap.string() + "); touch " + trap.string() + " `id`.png";
  std::atomic<bool> stop{false};
  const std::vector<std::string> words{"sh", "-c", "printf '%s\\n' \"$@\" > " + list.string(),
                                       "sh"};
  EXPECT_EQ(RunGrabCommand(words, {name, "latest-hell.png"}, 10s, stop), "");
  std::ifstream in(list);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, name);
  EXPECT_EQ(second, "latest-hell.png");
  EXPECT_FALSE(std::filesystem::exists(trap));
}

TEST(GrabCommand, SaysHowAFailedCommandEnded) {
  std::atomic<bool> stop{false};
  struct Case {
    std::vector<std::string> words;
    const char* said;
  };
  const Case cases[] = {
      {{"true"}, ""},
      {{"sh", "-c", "exit 3"}, "ended with status 3"},
      {{"sh", "-c", "kill -9 $$"}, "was ended by signal 9"},
      {{"/no/such/program"}, "could not be started: No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string said = RunGrabCommand(c.words, {}, 10s, stop);
    if (std::string(c.said).empty()) {
      EXPECT_EQ(said, "") << c.words[0];
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(said.rfind(c.words[0], 0), 0u) << said;
    }
  }
}

// A command that hangs (a server that does not answer rsync) is stopped at its bound, with
// what it started; and at once when the station leaves.
TEST(GrabCommand, IsStoppedWithWhatItStartedAtItsBoundOrWhenTheStationLeaves) {
  testing::TempFolder folder;
  const std::filesystem::path pidFile = folder.Path() / "child";
  std::atomic<bool> stop{false};
  const std::vector<std::string> words{"sh", "-c",
                                       "sleep 60 & echo $! > " + pidFile.string() + "; wait"};
  auto started = std::chrono::steady_clock::now();
  const std::string said = RunGrabCommand(words, {}, 300ms, stop);
  EXPECT_EQ(said.rfind("sh -c 'sleep 60 & echo $! > ", 0), 0u) << said;
  EXPECT_NE(said.find("did not end within 0 s and was stopped"), std::string::npos) << said;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  pid_t child = 0;
  std::ifstream(pidFile) >> child;
  ASSERT_GT(child, 0);
  // The grandchild went with it: its group was stopped.
  for (int i = 0; i < 100 && kill(child, 0) == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_NE(kill(child, 0), 0) << "sleep " << child << " outlived its command";

  started = std::chrono::steady_clock::now();
  std::thread leave([&] {
    std::this_thread::sleep_for(200ms);
    stop = true;
  });
  const std::string left = RunGrabCommand({"sleep", "60"}, {}, 60s, stop);
  leave.join();
  EXPECT_EQ(left, "sleep 60 was stopped: the station left");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace tarnwick
