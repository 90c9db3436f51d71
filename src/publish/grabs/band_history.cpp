// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/band_history.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

// Gathers spectrum blocks into columns and keeps the newest of them in a ring whose size is fixed
// at construction. Add sums blocks until blocksPerColumn_ are in, then files their mean under the
// last block's time; FirstAfter walks that ring back from its newest column.
BandHistory::BandHistory(int columns, int blocksPerColumn)
    : columns_(static_cast<std::size_t>(std::max(columns, 1))),
      times_(columns_.size()),
      blocksPerColumn_(std::max(blocksPerColumn, 1)) {}

BandHistory BandHistory::ForPeriod(double minutes) {
  const double blocks = std::ceil(minutes * 60.0 * kSampleRate / kBlockLength);
  const int wanted = blocks > 1e9 ? 1'000'000'000 : std::max(1, static_cast<int>(blocks));
  // Rounded up, so the columns never exceed kMaxColumns: 4500 blocks give 3 a column and 1500
  // columns.
  const int perColumn = (wanted + kMaxColumns - 1) / kMaxColumns;
  return BandHistory((wanted + perColumn - 1) / perColumn, perColumn);
}

void BandHistory::Add(const SpectrumRowArray& rows, double utcSeconds) {
  for (int r = 0; r < kRows; ++r) sum_[r] += rows[static_cast<std::size_t>(kFirstRow + r)];
  if (++summed_ < blocksPerColumn_) return;

  // A full ring takes the new column in place of its oldest.
  std::size_t slot = 0;
  // While the ring fills, head_ stays 0 and Slot(count_) is the next free place.
  if (count_ < Capacity()) {
    slot = Slot(count_++);
  } else {
    slot = static_cast<std::size_t>(head_);
    head_ = (head_ + 1) % Capacity();
  }
  Column& column = columns_[slot];
  if (blocksPerColumn_ == 1) {
    column = sum_;
  } else {
    for (int r = 0; r < kRows; ++r) column[r] = sum_[r] / static_cast<float>(blocksPerColumn_);
  }
  times_[slot] = utcSeconds;
  sum_.fill(0.0f);
  summed_ = 0;
}

int BandHistory::FirstAfter(double utcSeconds) const {
  int first = count_;
  while (first > 0 && TimeAt(first - 1) > utcSeconds) --first;
  return first;
}

}  // namespace tarnwick
