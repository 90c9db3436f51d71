// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/line_history.h"

#include <algorithm>
#include <cmath>

#include "state/station_state.h"

namespace tarnwick {

// Averages blocks of line values into columns and keeps the newest columns in a ring of fixed
// size. Add gathers blocks in a running sum and stores a column, with its last block's time, once
// enough have come; until then the sum is not part of the history. Sizes below 1 are raised to 1,
// so there is always a column to write.
LineHistory::LineHistory(int lines, int columns, int blocksPerColumn)
    : lines_(std::max(lines, 1)),
      capacity_(std::max(columns, 1)),
      blocksPerColumn_(std::max(blocksPerColumn, 1)),
      values_(static_cast<std::size_t>(lines_) * static_cast<std::size_t>(capacity_)),
      times_(static_cast<std::size_t>(capacity_)),
      sum_(static_cast<std::size_t>(lines_)) {}

LineHistory LineHistory::ForPeriod(int lines, double minutes) {
  const double blocks = std::ceil(minutes * 60.0 * kSampleRate / kBlockLength);
  const int wanted = blocks > 1e9 ? 1'000'000'000 : std::max(1, static_cast<int>(blocks));
  // Both divisions round up, so the columns cover the whole period without exceeding kMaxColumns.
  // If that were 1000, 2500 blocks would give 3 per column and 834 columns.
  const int perColumn = (wanted + kMaxColumns - 1) / kMaxColumns;
  return LineHistory(lines, (wanted + perColumn - 1) / perColumn, perColumn);
}

void LineHistory::Add(std::span<const float> lines, double utcSeconds) {
  // Surplus values are ignored, and lines missing from a block add nothing to their sums.
  const std::size_t n = std::min(lines.size(), sum_.size());
  for (std::size_t i = 0; i < n; ++i) sum_[i] += lines[i];
  if (++summed_ < blocksPerColumn_) return;

  // A full ring takes the new column in place of its oldest.
  std::size_t slot = 0;
  if (count_ < capacity_) {
    slot = Slot(count_++);
  } else {
    slot = static_cast<std::size_t>(head_);
    // The next oldest column becomes the head, keeping the order of time.
    head_ = (head_ + 1) % capacity_;
  }
  float* column = values_.data() + slot * static_cast<std::size_t>(lines_);
  const float scale = 1.0f / static_cast<float>(blocksPerColumn_);
  for (std::size_t i = 0; i < sum_.size(); ++i)
    column[i] = blocksPerColumn_ == 1 ? sum_[i] : sum_[i] * scale;
  times_[slot] = utcSeconds;
  std::fill(sum_.begin(), sum_.end(), 0.0f);
  summed_ = 0;
}

int LineHistory::FirstAfter(double utcSeconds) const {
  // Walking back from the newest stops at the first column not later than the given time; with
  // none later, the result is count_.
  int first = count_;
  while (first > 0 && TimeAt(first - 1) > utcSeconds) --first;
  return first;
}

}  // namespace tarnwick
