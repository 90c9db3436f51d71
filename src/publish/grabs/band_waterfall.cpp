// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/band_waterfall.h"

#include "receiver/shading.h"

namespace tarnwick {

namespace {
// Hertz between two FFT bins: 11025 / 2 / 4096.
constexpr double kBinHz = 1.3458251953125;
}  // namespace

void PaintBandWaterfall(const StationState& state, const BandHistory& history, int first,
                        PixelSurface& picture) {
  for (int i = first; i < history.Count(); ++i) {
    const int x = i - first;
    if (x >= picture.Width()) break;
    PaintBandColumn(state, history.ColumnAt(i), x, picture);
  }
}

void PaintBandColumn(const StationState& state, const BandHistory::Column& column, int x,
                     PixelSurface& picture) {
  for (int r = 0; r < BandHistory::kRows; ++r) {
    const Rgb shade = ShadeOf(state, column[static_cast<std::size_t>(r)]);
    const int top = (BandHistory::kRows - 1 - r) * kWaterfallRowHeight;
    for (int y = top; y < top + kWaterfallRowHeight; ++y) picture.SetPixel(x, y, shade);
  }
}

double WaterfallY(double audioHz) {
  // Row r holds bins 488 + 2r and 489 + 2r, so it spans 487.5 + 2r to 489.5 + 2r in bins: in
  // rows, u = (bin - 487.5) / 2 runs from r at the row's lower edge to r + 1 at its upper one.
  const double u = (audioHz / kBinHz - 487.5) / 2.0;
  return (BandHistory::kFirstRow + BandHistory::kRows - u) * kWaterfallRowHeight;
}

}  // namespace tarnwick
