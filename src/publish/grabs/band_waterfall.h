// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/pixel_surface.h"
#include "publish/grabs/band_history.h"
#include "state/station_state.h"

namespace tarnwick {

// The published waterfall of the Hell channels' band: time across, oldest at the left, one
// pixel column per column of the history; frequency up, each spectrum row a band of
// kWaterfallRowHeight pixels, row 135 (about 1022 Hz) at the top and row 116 (about 969 Hz)
// at the bottom. So the waterfall stands as high as the Hell display, 280 pixels, and the two
// rows of each Hell channel are its 28 pixels, in the opposite order (the Hell display has its
// lowest channel at the top).
inline constexpr int kWaterfallRowHeight = 14;
inline constexpr int kWaterfallHeight = BandHistory::kRows * kWaterfallRowHeight;

// Paints the columns `first` .. history.Count() - 1 into the picture's columns 0, 1, ...,
// each value in ShadeOf's grey, as the live displays paint it with the sliders where they are.
// Columns of the picture beyond them stay as they are.
void PaintBandWaterfall(const StationState& state, const BandHistory& history, int first,
                        PixelSurface& picture);

// Paints one column of the band into the picture's column `x`.
void PaintBandColumn(const StationState& state, const BandHistory::Column& column, int x,
                     PixelSurface& picture);

// Where a frequency heard at `audioHz` stands in the waterfall: the pixel row from its top,
// fractional; 0 is the top edge of row 135 and kWaterfallHeight the bottom edge of row 116.
double WaterfallY(double audioHz);

}  // namespace tarnwick
