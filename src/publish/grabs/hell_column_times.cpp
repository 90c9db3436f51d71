// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/hell_column_times.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

HellColumnTimes::HellColumnTimes(int columns)
    : times_(static_cast<std::size_t>(std::max(columns, 1)),
             std::numeric_limits<double>::quiet_NaN()) {}

void HellColumnTimes::Add(double utcSeconds, int hellRow) {
  times_.back() = utcSeconds;
  if (hellRow > 0) return;
  // The column is whole and the display moves on: a new, unheard column at the right.
  std::rotate(times_.begin(), times_.begin() + 1, times_.end());
  times_.back() = std::numeric_limits<double>::quiet_NaN();
}

std::optional<HellColumnTimes::Span> HellColumnTimes::Heard() const {
  const auto heard = [](double t) { return std::isfinite(t); };
  const auto first = std::find_if(times_.begin(), times_.end(), heard);
  if (first == times_.end()) return std::nullopt;
  const auto last = std::find_if(times_.rbegin(), times_.rend(), heard);
  return Span{*first, *last};
}

}  // namespace tarnwick
