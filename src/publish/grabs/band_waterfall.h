// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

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

// The waterfalls remade whole from many periods (the stack, the 24 hours) are shaded from the
// noise floor of what they paint instead of the sliders, so an overnight picture is neither
// snow nor white whatever the receiver's level and the sliders: white from the mean of the
// noise up, black 10 dB higher (NoiseFloorContrast's rule, as the finer waterfall has it).

// A column of the band at its place in the picture.
struct PlacedColumn {
  int x = 0;
  BandHistory::Column values{};
};

// The looks at the noise a value of the band holds when it is the mean of `blocks` blocks: a
// block's value is the larger of two bins' powers, whose mean stands over its lower quartile as
// that of 1.85 exponential powers would.
double BandLooks(double blocks);

// Paints each column into its place, the grey scale measured from all of them.
void PaintBandColumnsByNoiseFloor(std::span<const PlacedColumn> columns, double looks,
                                  PixelSurface& picture);

// Paints the columns `first` .. history.Count() - 1 into the picture's columns 0, 1, ... as
// PaintBandWaterfall does, but shaded from their noise floor.
void PaintBandWaterfallByNoiseFloor(const BandHistory& history, int first, PixelSurface& picture);

// Where a frequency heard at `audioHz` stands in the waterfall: the pixel row from its top,
// fractional; 0 is the top edge of row 135 and kWaterfallHeight the bottom edge of row 116.
double WaterfallY(double audioHz);

}  // namespace tarnwick
