// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include "receiver/live_display.h"
#include "state/station_state.h"

namespace tarnwick {

// The band of the Hell channels (spectrum rows 116 to 135, about 969 to 1022 Hz) as the
// receiver heard it over the last grab period, one column per block: what the published
// waterfall is painted from. The rows are the very values the recording stores.
//
// All of its memory is taken when it is made, for the whole period, so that adding a block
// allocates nothing. A period longer than kMaxColumns blocks is kept as the means of a few
// blocks a column, as the recording view's waterfall does, so a day's picture stays a picture.
class BandHistory {
 public:
  static constexpr int kFirstRow = kHellFirstRow;
  static constexpr int kRows = 2 * kHellChannels;
  static constexpr int kMaxColumns = 2000;
  using Column = std::array<float, kRows>;

  // Room for `columns` columns of `blocksPerColumn` blocks each.
  BandHistory(int columns, int blocksPerColumn);
  // Room for a grab period of `minutes`: a column a block, or the means of as few blocks a
  // column as keep it within kMaxColumns.
  static BandHistory ForPeriod(double minutes);

  // One block's spectrum rows, heard at `utcSeconds` (seconds since 1970, UTC).
  void Add(const SpectrumRowArray& rows, double utcSeconds);

  int Capacity() const { return static_cast<int>(columns_.size()); }
  int BlocksPerColumn() const { return blocksPerColumn_; }
  // The finished columns held, oldest first: Column(0) .. Column(Count() - 1).
  int Count() const { return count_; }
  const Column& ColumnAt(int index) const { return columns_[Slot(index)]; }
  // When the last block of a column was heard.
  double TimeAt(int index) const { return times_[Slot(index)]; }
  // The first column heard later than `utcSeconds`, or Count() when there is none.
  int FirstAfter(double utcSeconds) const;

 private:
  std::size_t Slot(int index) const {
    return static_cast<std::size_t>((head_ + index) % Capacity());
  }

  std::vector<Column> columns_;
  std::vector<double> times_;
  int blocksPerColumn_;
  int head_ = 0;  // the oldest column
  int count_ = 0;
  Column sum_{};  // of the blocks of the column being gathered
  int summed_ = 0;
};

}  // namespace tarnwick
