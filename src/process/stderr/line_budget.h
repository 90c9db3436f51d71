// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tarnwick::app {

// How many lines may be written, as a bucket: `burst` at once, and it fills again at `perMinute`
// lines a minute. What goes beyond is counted instead, and the count told once a minute. Lines
// that all differ (a library printing a sample count or an address each time) are not caught
// as repeats; this keeps them off the disk all the same, while the start of any burst, which
// says what went wrong, is written whole.
class LineBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kTellEvery{60};

  LineBudget(std::size_t burst, std::size_t perMinute);
  // Whether one more line may be written at `now`; if not it is counted.
  bool Take(Clock::time_point now);
  // The lines left out and not yet told: non-zero once their minute is over (or, `atEnd`,
  // whenever there are some), and then counted afresh.
  std::uint64_t Due(Clock::time_point now, bool atEnd = false);

  // Whether lines left out are still to be told.
  bool Waiting() const { return leftOut_ > 0; }

  std::size_t Burst() const { return burst_; }
  std::size_t PerMinute() const { return perMinute_; }

 private:
  std::size_t burst_;
  std::size_t perMinute_;
  double lines_;  // what may be written now, up to burst_
  Clock::time_point filled_{};
  bool started_ = false;
  std::uint64_t leftOut_ = 0;
  Clock::time_point firstLeftOut_{};
};

}  // namespace tarnwick::app
