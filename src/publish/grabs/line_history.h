// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

namespace tarnwick {

// The lines of a view of the band (the deep view's 80, the QRSS view's 320) as the receiver
// heard them over the last grab period, one column per block: what a finer waterfall is
// painted from, beside the station's own BandHistory of spectrum rows, with the same ring and
// the same means of a few blocks a column for a long period.
//
// All of its memory is taken when it is made, so that adding a block allocates nothing.
class LineHistory {
 public:
  static constexpr int kMaxColumns = 2000;

  // Room for `columns` columns of `lines` lines, `blocksPerColumn` blocks each.
  LineHistory(int lines, int columns, int blocksPerColumn);
  // Room for a grab period of `minutes`: a column a block, or the means of as few blocks a
  // column as keep it within kMaxColumns.
  static LineHistory ForPeriod(int lines, double minutes);

  // One block's lines (Lines() of them), heard at `utcSeconds` (seconds since 1970, UTC).
  void Add(std::span<const float> lines, double utcSeconds);

  int Lines() const { return lines_; }
  int Capacity() const { return capacity_; }
  int BlocksPerColumn() const { return blocksPerColumn_; }
  // The finished columns held, oldest first: ColumnAt(0) .. ColumnAt(Count() - 1).
  int Count() const { return count_; }
  std::span<const float> ColumnAt(int index) const {
    return {values_.data() + Slot(index) * static_cast<std::size_t>(lines_),
            static_cast<std::size_t>(lines_)};
  }
  // When the last block of a column was heard.
  double TimeAt(int index) const { return times_[Slot(index)]; }
  // The first column heard later than `utcSeconds`, or Count() when there is none.
  int FirstAfter(double utcSeconds) const;

 private:
  std::size_t Slot(int index) const {
    return static_cast<std::size_t>((head_ + index) % capacity_);
  }

  int lines_;
  int capacity_;
  int blocksPerColumn_;
  std::vector<float> values_;  // capacity_ columns of lines_ values
  std::vector<double> times_;
  std::vector<float> sum_;  // of the blocks of the column being gathered
  int summed_ = 0;
  int head_ = 0;  // the oldest column
  int count_ = 0;
};

}  // namespace tarnwick
