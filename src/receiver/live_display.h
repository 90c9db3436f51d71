// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "base/pixel_surface.h"
#include "state/station_state.h"

namespace tarnwick {

// The two live pictures of the receiver.
//
// The spectrum strip (Image3, 30 × 256): one column per block, newest at the right, one pixel
// row per spectrum row, row 0 (about 657 Hz) at the top. Rows 116 and 137 are always red: they
// bracket the band that the Hell channels show.
//
// The Hell display (Image2, 521 × 280): ten channels of 28 pixel rows, channel k showing
// spectrum rows 116 + 2k and 117 + 2k (about 969 Hz up to 1022 Hz). Each block paints one
// pixel per channel, twice, 14 rows apart, so text drifting up or down a little in time still
// reads as whole characters; 14 blocks build one column from the bottom up, then the page
// moves one pixel to the left.

inline constexpr int kStripMarkerLow = 116;
inline constexpr int kStripMarkerHigh = 137;
inline constexpr int kHellChannels = 10;
inline constexpr int kHellFirstRow = 116;  // spectrum row of channel 0's lower half
inline constexpr int kHellChannelHeight = 28;
inline constexpr int kHellCellHeight = 14;

// The frequencies channel k (0..9) shows, in hertz: from the lower bin of its lower spectrum
// row to the upper bin of its upper row. Channel 5 ends at 999.9 Hz, so the 1000 Hz transmit
// tone stands at its upper edge.
struct ChannelFrequencies {
  double low = 0.0;
  double high = 0.0;
};
ChannelFrequencies HellChannelFrequencies(int channel);

// Moves the whole strip one pixel to the left; its rightmost column is repainted by the pass.
void ScrollSpectrumStrip(PixelSurface& strip);

// Paints spectrum row `row` (0..255) of this block into the rightmost column of the strip.
void PaintStripRow(const StationState& state, PixelSurface& strip, int row, float value);

// Paints this block's pixel of each Hell channel from SpectrumRow into the rightmost column of
// `hell` at HellRow, then steps HellRow down; below 0 it starts again at 13 and the page
// moves one pixel to the left. The rightmost column keeps the finished column's pixels until
// the next blocks paint over them.
void PaintHellColumn(StationState& state, PixelSurface& hell);

// The same painting with this block's grey of each channel given, whatever scale made it.
void PaintHellColumnShades(StationState& state, const std::array<Rgb, kHellChannels>& shades,
                           PixelSurface& hell);

}  // namespace tarnwick
