// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tarnwick::app {

// Lines that come again and again, one line or a short cycle of them (PortAudio's ALSA host,
// failing on a sink that went away, says the same three "Expression ... failed" lines at every
// try), written once and then counted. A cycle is taken for one only once it has come round a
// whole second time; until then its lines are held back, so a line that merely resembles the
// one before is written as it is. Once a cycle repeats, any of its lines, in whatever order,
// is counted with it. Lines and counts come out in the order they were said.
class RepeatCollapse {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest cycle looked for: a library's few lines about one failure, with room to spare
  // for a sound server's client that says five.
  static constexpr std::size_t kLongestCycle = 8;
  // A line is a repeat only of one said at most this long before it: a fault said again after
  // a quarter of an hour is news to the operator, a library's retry every few seconds is not.
  static constexpr std::chrono::seconds kRepeatWithin{180};
  // While a cycle goes on repeating, how many lines were left out is told once a minute.
  static constexpr std::chrono::seconds kTellEvery{60};
  // A line held back as a possible repeat waits this long for the lines that settle it.
  static constexpr std::chrono::milliseconds kHoldAtMost{1000};
  // How much of a repeated line a count quotes to name it.
  static constexpr std::size_t kQuoted = 100;

  // One line (without its end) said at `now`: what is to be written, appended to `out`.
  void Take(std::string line, Clock::time_point now, std::vector<std::string>& out);
  // The passing time: lines held too long are written, a count due is told, a cycle that
  // stopped coming ends.
  void Tick(Clock::time_point now, std::vector<std::string>& out);
  // The end: everything held is written and the last count told.
  void Finish(std::vector<std::string>& out);
  // Whether Tick has anything to do: lines held back, or a cycle going on.
  bool Waiting() const { return !held_.empty() || !cycle_.empty(); }

 private:
  struct Said {
    std::string line;
    Clock::time_point at;
  };
  void Match(std::string line, Clock::time_point now);
  void Look(Said said, std::vector<std::string>& out);
  void Establish(std::size_t period, Clock::time_point now, std::vector<std::string>& out);
  void EndCycle(std::vector<std::string>& out);
  void Tell(bool lastMinute, std::vector<std::string>& out);
  void ReleaseHeld(std::vector<std::string>& out);

  // The latest lines said, newest last, at most kLongestCycle.
  std::deque<Said> recent_;
  // matched_[p]: how many of the latest lines each equal the line p before them.
  std::array<std::size_t, kLongestCycle + 1> matched_{};
  // Lines not yet written that may still turn out to be a cycle's second round.
  std::deque<Said> held_;
  // The cycle repeating, empty when none: its lines in the order first said.
  std::vector<std::string> cycle_;
  std::size_t next_ = 0;       // which of its lines comes next
  std::uint64_t leftOut_ = 0;  // lines left out since the count was last told
  Clock::time_point lastRepeat_{};
  Clock::time_point lastTold_{};
};

}  // namespace tarnwick::app
