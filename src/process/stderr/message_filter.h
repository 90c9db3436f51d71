// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "process/stderr/line_budget.h"
#include "process/stderr/repeat_collapse.h"

namespace tarnwick::app {

// How many lines of one source reach stderr: `burst` at once, then `perMinute` a minute.
struct LineLimits {
  std::size_t burst = 0;
  std::size_t perMinute = 0;
};

// One source of messages on its way to stderr (the libraries below the station, or the
// station's own lines): bytes as they come, in pieces of any size, made into lines; a line or
// a cycle of lines said again and again written once and counted; what goes beyond the limits
// counted; every count told on a line of its own, so the log says what it does not show.
class MessageFilter {
 public:
  using Clock = std::chrono::steady_clock;
  // A line longer than this is cut: a library that writes without ever ending a line must not
  // make one line of a whole disk.
  static constexpr std::size_t kLongestLine = 1000;

  // `whose`: the messages' source, as the counts name it ("the libraries").
  MessageFilter(std::string whose, LineLimits limits);

  // What was said at `now`: the lines to write (without their ends), appended to `out`.
  void Take(std::string_view bytes, Clock::time_point now, std::vector<std::string>& out);
  void Tick(Clock::time_point now, std::vector<std::string>& out);
  // The end: a last line that never ended, what is held back and every count, written.
  void Finish(Clock::time_point now, std::vector<std::string>& out);
  // Whether Tick has anything to do: lines held back, a cycle going on, a count to tell. While
  // it has not, nobody need look at the time.
  bool Waiting() const { return repeats_.Waiting() || budget_.Waiting(); }

 private:
  void Line(Clock::time_point now);
  void Pass(Clock::time_point now, std::vector<std::string>& out);
  void TellLeftOut(Clock::time_point now, bool atEnd, std::vector<std::string>& out);

  std::string whose_;
  RepeatCollapse repeats_;
  LineBudget budget_;
  std::string partial_;  // the line being said
  bool cut_ = false;     // the line being said was too long: its rest is dropped
  std::vector<std::string> collapsed_;
};

}  // namespace tarnwick::app
