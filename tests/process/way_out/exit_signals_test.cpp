// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, a kill and a closed terminal end the station, from the first instant of the process
// to the last, and the way out ends it within its bound with the serial lines lowered, whatever
// holds up the window's thread. Each case runs in a process of its own, which it ends.
#include "process/way_out/exit_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "fakes/fake_station.h"
#include "process/way_out/exit_deadline.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A process of the test's own, running `body`, which tells the test what happens through
// Tell(). The test signals it and waits (boundedly) for its end.
class Child {
 public:
  explicit Child(const std::function<void(Child&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      out_ = fds[1];
      body(*this);
      _exit(0);
    }
    close(fds[1]);
    in_ = fds[0];
    fcntl(in_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
  }

  // In the child: one word for the test.
  void Tell(const char* word) const {
    [[maybe_unused]] const ssize_t n = write(out_, word, std::char_traits<char>::length(word));
    [[maybe_unused]] const ssize_t m = write(out_, " ", 1);
  }
  // In the test: what the child has told so far, once it has told `word` (or the limit passed).
  std::string Heard(const std::string& word, std::chrono::milliseconds limit = 10s) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
      char chunk[256];
      for (ssize_t n; (n = read(in_, chunk, sizeof chunk)) > 0;) heard_.append(chunk, n);
      if (heard_.find(word) != std::string::npos || std::chrono::steady_clock::now() > giveUp) {
        return heard_;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  bool Signal(int signal) const { return pid_ > 0 && kill(pid_, signal) == 0; }
  // The exit status (128 + n for a signal n), or nothing when it is still running at `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!status_ && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > giveUp) break;
      std::this_thread::sleep_for(5ms);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string heard_;
  std::optional<int> status_;
};

// What the station's last act does: the serial lines lowered, here told to the test.
void LowerLinesBy(ExitDeadline& deadline, const Child& child) {
  deadline.SetLastAct([&child] { child.Tell("lines-low"); });
}

// Before the station runs (here: stuck opening a capture FIFO that has no writer, with the
// signals already blocked), each exit signal ends the process at once.
TEST(ExitSignals, FromTheFirstInstantEachSignalEndsTheProcess) {
  testing::TempFolder folder;
  const std::string fifo = (folder.Path() / "capture.wav").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Child child([&](Child& self) {
      ExitDeadline deadline;
      ExitSignals exitSignals(deadline);
      if (!exitSignals.Ok()) return;
      LowerLinesBy(deadline, self);
      self.Tell("ready");
      open(fifo.c_str(), O_RDONLY);  // no writer ever comes
    });
    ASSERT_NE(child.Heard("ready").find("ready"), std::string::npos);
    ASSERT_TRUE(child.Signal(signal));
    EXPECT_EQ(child.Wait(20s), 128 + signal);
    EXPECT_NE(child.Heard("lines-low").find("lines-low"), std::string::npos);
  }
}

// While the station runs, each signal asks the window's thread to leave, with its number, and
// starts the deadline: a window's thread that never leaves (stuck in a sound library) is
// ended at the deadline, the lines lowered first; a second signal does not wait for it.
TEST(ExitSignals, WhileTheStationRunsASignalLeavesWithinTheDeadline) {
  struct Case {
    int signal;
    int second;  // 0: none
  };
  for (const Case c : {Case{SIGINT, 0}, Case{SIGTERM, 0}, Case{SIGHUP, 0}, Case{SIGTERM, SIGINT}}) {
    SCOPED_TRACE(std::to_string(c.signal) + " then " + std::to_string(c.second));
    const std::string leave = "leave-" + std::to_string(c.signal);
    Child child([&](Child& self) {
      ExitDeadline deadline;
      ExitSignals exitSignals(deadline);
      LowerLinesBy(deadline, self);
      exitSignals.Watch(
          [&](int signal) { self.Tell(("leave-" + std::to_string(signal)).c_str()); },
          c.second != 0 ? std::chrono::milliseconds(60s) : std::chrono::milliseconds(300));
      self.Tell("ready");
      for (;;) pause();  // the window's thread, stuck: it never takes up the leave
    });
    ASSERT_NE(child.Heard("ready").find("ready"), std::string::npos);
    ASSERT_TRUE(child.Signal(c.signal));
    ASSERT_NE(child.Heard(leave).find(leave), std::string::npos);
    if (c.second != 0) {
      ASSERT_TRUE(child.Signal(c.second));
      EXPECT_EQ(child.Wait(20s), 128 + c.second) << "the second signal did not end it at once";
    } else {
      EXPECT_EQ(child.Wait(20s), 128 + c.signal);
    }
    EXPECT_NE(child.Heard("lines-low").find("lines-low"), std::string::npos);
  }
}

// A way out that goes as it should ends with its own status, and the deadline does not cut it.
// One that hangs after main (a library's clean-up at exit that never returns) is still ended
// at the deadline, with the status the way out had.
TEST(ExitDeadline, GuardsTheWayOutToTheLastInstant) {
  for (bool hangsAtExit : {false, true}) {
    SCOPED_TRACE(hangsAtExit ? "hangs at exit" : "orderly");
    Child child([&](Child& self) {
      ExitDeadline deadline;
      LowerLinesBy(deadline, self);
      deadline.Start(7,
                     hangsAtExit ? std::chrono::milliseconds(300) : std::chrono::milliseconds(60s));
      deadline.SetLastAct(nullptr);  // the serial port closed: nothing left to lower
      if (hangsAtExit)
        std::atexit([] {
          for (;;) pause();
        });
      self.Tell("leaving");
      std::exit(7);
    });
    EXPECT_EQ(child.Wait(20s), 7);
    EXPECT_EQ(child.Heard("leaving"), "leaving ");
  }
}

// A part of the way out held apart from its bound (the pictures at exit, saved on a disk that
// others keep busy) does not use the bound up: what follows still has its own time. A held part
// that never ends is still ended, at the bound of the hold, with the lines lowered.
TEST(ExitDeadline, AHeldPartOfTheWayOutHasItsOwnBound) {
  struct Case {
    const char* name;
    std::chrono::milliseconds held;  // how long the held part takes; 0: for ever
    std::chrono::milliseconds atMost;
    bool forced;
  };
  // The way out's bound is 1 s; the slow part alone takes longer than that.
  for (const Case c : {Case{"slow", 1500ms, 20s, false}, Case{"stuck", 0ms, 500ms, true}}) {
    SCOPED_TRACE(c.name);
    Child child([&](Child& self) {
      ExitDeadline deadline;
      deadline.SetLastAct([&self] { self.Tell("forced"); });
      deadline.Start(7, 1s);
      std::this_thread::sleep_for(100ms);  // the window closing, the lines lowered
      deadline.Hold(c.atMost);
      if (c.held == 0ms) {
        for (;;) pause();
      }
      std::this_thread::sleep_for(c.held);
      deadline.Release();
      self.Tell("saved");
      deadline.SetLastAct(nullptr);  // what is left of the way out has nothing to lower
      std::exit(7);
    });
    EXPECT_EQ(child.Wait(20s), 7);
    const std::string heard = child.Heard(c.forced ? "forced" : "saved", 1s);
    EXPECT_EQ(heard, c.forced ? "forced " : "saved ");
  }
}

}  // namespace
}  // namespace tarnwick
