// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "process/way_out/exit_deadline.h"

namespace tarnwick {

// SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a closed terminal) from the first instant of the
// process to the last. The three signals are blocked and taken by a thread of their own from a
// signalfd, so no code of ours runs inside a signal handler, and a window's thread that is
// stuck (in a sound library, on a file that never opens) cannot keep a signal from acting:
//
// - Before the station runs, and again once it is on its way out, a signal ends the process at
//   once (the deadline's last act lowers the serial lines first).
// - While the station runs, a signal asks it to leave by its normal way out (the window closes,
//   the sound stops, the serial port is closed with both lines lowered) and starts the
//   deadline, which ends it by force should that way out not be over in time. A second signal
//   meanwhile ends it at once: whoever sends it has waited long enough.
//
// The exit status is 128 plus the signal's number, as a shell reports a program a signal ended.
class ExitSignals {
 public:
  // Blocks the three signals: made before any other thread starts (the sound system's), so
  // every thread inherits the block and none of them can be ended by one.
  explicit ExitSignals(ExitDeadline& deadline);
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  // False when the signals could not be taken over; they then act as they always do.
  bool Ok() const { return fd_ >= 0; }
  // While the station runs: `leave` is called on the signals' thread with each signal's number
  // (it must only hand the work to the window's thread), and the deadline starts with `bound`.
  // An empty `leave` returns to ending at once.
  void Watch(std::function<void(int signal)> leave, std::chrono::milliseconds bound);

 private:
  void Run();
  void Take(int signal);

  ExitDeadline& deadline_;
  int fd_ = -1;
  int stopFd_ = -1;  // an eventfd that ends the thread
  std::mutex mutex_;
  std::function<void(int)> leave_;
  std::chrono::milliseconds bound_{0};
  bool leaving_ = false;
  std::thread thread_;
};

}  // namespace tarnwick
