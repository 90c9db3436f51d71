// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/stderr/line_budget.h"

#include <algorithm>

namespace tarnwick::app {

// Rations lines with a bucket that starts full and is topped up inside Take from the time passed,
// so it needs no timer. Lines refused are counted until Due hands the count over and clears it.
LineBudget::LineBudget(std::size_t burst, std::size_t perMinute)
    : burst_(burst), perMinute_(perMinute), lines_(static_cast<double>(burst)) {}

bool LineBudget::Take(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    filled_ = now;
  }
  const std::chrono::duration<double> since = now - filled_;
  // At 30 a minute, 4 seconds add 4 * 30 / 60 = 2 lines; fractions are kept, so frequent calls
  // lose nothing.
  lines_ = std::min(static_cast<double>(burst_),
                    lines_ + since.count() * static_cast<double>(perMinute_) / 60.0);
  filled_ = now;
  if (lines_ >= 1.0) {
    lines_ -= 1.0;
    return true;
  }
  // The wait runs from the first line refused, so a steady flood cannot keep putting off the
  // count.
  if (leftOut_++ == 0) firstLeftOut_ = now;
  return false;
}

std::uint64_t LineBudget::Due(Clock::time_point now, bool atEnd) {
  if (leftOut_ == 0 || (!atEnd && now - firstLeftOut_ < kTellEvery)) return 0;
  const std::uint64_t due = leftOut_;
  leftOut_ = 0;
  return due;
}

}  // namespace tarnwick::app
