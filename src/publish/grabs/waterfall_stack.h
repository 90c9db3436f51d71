// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "base/pixel_surface.h"
#include "publish/grabs/band_history.h"
#include "publish/grabs/grab_period.h"
#include "state/station_state.h"

namespace tarnwick {

// The stack of the last few grab periods' waterfalls: for each place in the period, the mean
// of the band's powers at that place over the periods. A beacon that sends the same text every
// period stands at the same place in each, since the periods keep to the clock, and the mean
// lifts it out of the noise, whose spread falls as the root of the number of periods; what
// comes once fades.
//
// All of its memory is taken when it is made.
class WaterfallStack {
 public:
  // Room for the last `periods` periods of `minutes`, each in the columns
  // BandHistory::ForPeriod(minutes) keeps it in.
  WaterfallStack(int periods, double minutes);

  // The columns of `band` heard within `period`, each at its place in it, as the newest.
  void Add(const BandHistory& band, const GrabPeriod& period);

  int Periods() const { return held_; }
  int Capacity() const { return static_cast<int>(periods_.size()); }
  int Columns() const { return columns_; }
  // How many blocks each column of a period is the mean of.
  int BlocksPerColumn() const { return blocksPerColumn_; }
  // The mean of the column at `x` over the periods that heard it; false when none did.
  bool MeanAt(int x, BandHistory::Column& mean) const;
  // When the column at `x` of the newest period ends: for the time scale.
  double NewestTimeAt(int x) const;
  const GrabPeriod& Newest() const { return newest_; }
  // When the oldest period held started.
  double OldestStart() const;

 private:
  struct Period {
    std::vector<BandHistory::Column> columns;
    std::vector<bool> heard;
    double start = 0.0;
  };
  int columns_;
  int blocksPerColumn_;
  double columnSeconds_;
  std::vector<Period> periods_;
  int next_ = 0;
  int held_ = 0;
  GrabPeriod newest_;
};

// Paints the stack's means into the picture's columns, shaded from their noise floor (the mean
// of several periods holds as many more looks at the noise, so its white point sits closer to
// the floor); a place no period heard stays as it is.
void PaintStackWaterfall(const WaterfallStack& stack, PixelSurface& picture);

}  // namespace tarnwick
