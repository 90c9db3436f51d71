// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/waterfall_stack.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "publish/grabs/band_waterfall.h"

namespace tarnwick {

namespace {
constexpr double kBlockSeconds = static_cast<double>(kBlockLength) / kSampleRate;
}  // namespace

WaterfallStack::WaterfallStack(int periods, double minutes) {
  // This history is made only to read its shape and is dropped again, so that places here match
  // the columns of a history of the same period.
  const BandHistory shape = BandHistory::ForPeriod(minutes);
  columns_ = shape.Capacity();
  blocksPerColumn_ = shape.BlocksPerColumn();
  columnSeconds_ = shape.BlocksPerColumn() * kBlockSeconds;
  // At least one period, or the remainder in Add would divide by zero.
  periods_.resize(static_cast<std::size_t>(std::max(periods, 1)));
  for (Period& p : periods_) {
    p.columns.resize(static_cast<std::size_t>(columns_));
    p.heard.resize(static_cast<std::size_t>(columns_));
  }
}

void WaterfallStack::Add(const BandHistory& band, const GrabPeriod& period) {
  Period& slot = periods_[static_cast<std::size_t>(next_)];
  // Clearing the flags is enough: powers left from the period replaced are skipped by MeanAt.
  std::fill(slot.heard.begin(), slot.heard.end(), false);
  // A column ending exactly at the start is left out, while one ending exactly at the end is
  // taken.
  for (int i = band.FirstAfter(period.start); i < band.Count(); ++i) {
    const double heard = band.TimeAt(i);
    if (heard > period.end) break;
    // A column is dated by the end of its last block: it covers the column's time before that.
    // Rounded, so that the jitter of when blocks come does not move a column by one.
    const auto place = std::lround((heard - period.start) / columnSeconds_) - 1;
    // A column heard 3.1 column times after the start goes to place 2; one heard after 0.3 would
    // get -1 and is held at 0. When two land on one place, the later stands.
    const int x = static_cast<int>(std::clamp<long>(place, 0, columns_ - 1));
    slot.columns[static_cast<std::size_t>(x)] = band.ColumnAt(i);
    slot.heard[static_cast<std::size_t>(x)] = true;
  }
  slot.start = period.start;
  // With room for three, the fourth period overwrites slot 0 and leaves next_ at 1, by then the
  // oldest.
  next_ = (next_ + 1) % Capacity();
  held_ = std::min(held_ + 1, Capacity());
  newest_ = period;
}

bool WaterfallStack::MeanAt(int x, BandHistory::Column& mean) const {
  mean.fill(0.0f);
  int n = 0;
  for (int k = 0; k < held_; ++k) {
    const Period& p = periods_[static_cast<std::size_t>(k)];
    if (!p.heard[static_cast<std::size_t>(x)]) continue;
    const BandHistory::Column& column = p.columns[static_cast<std::size_t>(x)];
    for (std::size_t r = 0; r < mean.size(); ++r) mean[r] += column[r];
    ++n;
  }
  if (n == 0) return false;
  // Divided by the periods that heard this place, not by all held, so a gap in one does not weaken
  // the mean.
  for (float& value : mean) value /= static_cast<float>(n);
  return true;
}

double WaterfallStack::OldestStart() const {
  if (held_ == 0) return newest_.start;
  // A full ring's oldest is the next to be replaced.
  const int oldest = held_ < Capacity() ? 0 : next_;
  return periods_[static_cast<std::size_t>(oldest)].start;
}

double WaterfallStack::NewestTimeAt(int x) const {
  return newest_.start + (x + 1) * columnSeconds_;
}

void PaintStackWaterfall(const WaterfallStack& stack, PixelSurface& picture) {
  std::vector<PlacedColumn> columns;
  PlacedColumn column;
  const int width = std::min(stack.Columns(), picture.Width());
  for (int x = 0; x < width; ++x) {
    if (!stack.MeanAt(x, column.values)) continue;
    column.x = x;
    columns.push_back(column);
  }
  // Looks multiply: 1.5 a column over four periods make 6. An empty stack counts as one period.
  PaintBandColumnsByNoiseFloor(columns, BandLooks(stack.BlocksPerColumn()) * std::max(stack.Periods(), 1),
                               picture);
}

}  // namespace tarnwick
