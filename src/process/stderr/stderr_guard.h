// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>

#include "process/stderr/message_filter.h"

namespace tarnwick::app {

// What the guard lets through to the real stderr.
struct StderrLimits {
  // The libraries below the station (PortAudio, ALSA, Qt, Hamlib), writing to the descriptor
  // from threads of their own: the start of any burst whole, then a trickle.
  LineLimits libraries{100, 10};
  // The station's own lines: each fault is said once anyway, so these are seldom reached.
  LineLimits station{200, 30};
  // What may wait for a real stderr that does not take it (a paused pager, a terminal stopped
  // with Ctrl-S), in bytes, and how much of that the libraries may fill: the rest is kept for
  // the station's own lines and for the counts.
  std::size_t waiting = 256 * 1024;
  std::size_t librariesWaiting = 192 * 1024;
};

// What becomes of the descriptor when the guard ends.
enum class GuardEnd {
  // The descriptor is given back to what it was.
  GiveBack,
  // It stays the guard's to the end of the process, and the guard's threads go on forwarding
  // what is written after: a real stderr that stops taking lines must not hold up whatever
  // runs last (the libraries' own clean-up, the way out's forced end, which says so on stderr).
  KeepToExit,
};

// The station's stderr, which nobody may be reading for days, made safe for whoever writes to
// it. The descriptor is put on a pipe of our own that never makes a writer wait: what it has no
// room for is dropped, not waited for. A thread of ours reads the pipe at once and a second one
// writes to the real stderr, so a real stderr that blocks holds up only that one, and what it
// could not take in time is counted and then said. On the way, a line or a short cycle of lines
// said again and again is written once and counted, and beyond the limits lines are counted,
// not written, with one line a minute to tell how many. The station's own stream goes through a
// pipe of its own, so a library's flood does not crowd out the station's lines.
//
// A descriptor that was closed is taken all the same, and what is written to it goes nowhere:
// the number stays taken, so no file the station opens later becomes its stderr.
class StderrGuard {
 public:
  // How long the end waits for what was said before it to reach the real stderr. A real
  // stderr that takes nothing is given up on then: the way out has its own bound to keep.
  static constexpr std::chrono::milliseconds kTail{250};
  // The pipe's size: a library's burst while our threads are not given the processor.
  static constexpr int kPipeBytes = 1024 * 1024;

  // Guards descriptor `fd` (2 for the station), and `own` (std::cerr) with it.
  StderrGuard(int fd, std::ostream& own, GuardEnd end, StderrLimits limits = {});
  ~StderrGuard();
  StderrGuard(const StderrGuard&) = delete;
  StderrGuard& operator=(const StderrGuard&) = delete;

  // False when the pipe or the threads could not be had: the descriptor is then left as it was.
  bool Active() const { return shared_ != nullptr; }

 private:
  struct Shared;
  static void Take(const std::shared_ptr<Shared>& shared);
  static void Tell(const std::shared_ptr<Shared>& shared);

  int fd_;
  std::ostream& own_;
  GuardEnd end_;
  std::streambuf* ownBefore_ = nullptr;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tarnwick::app
