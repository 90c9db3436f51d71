// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/band_waterfall.h"

#include <algorithm>
#include <vector>

#include "receiver/noise_floor_contrast.h"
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
    // Columns past the right edge are dropped, so a narrow picture shows the oldest ones from
    // `first` on.
    if (x >= picture.Width()) break;
    PaintBandColumn(state, history.ColumnAt(i), x, picture);
  }
}

void PaintBandColumn(const StationState& state, const BandHistory::Column& column, int x,
                     PixelSurface& picture) {
  for (int r = 0; r < BandHistory::kRows; ++r) {
    const Rgb shade = ShadeOf(state, column[static_cast<std::size_t>(r)]);
    // Pixel rows count downwards and frequency upwards, so the order is turned over: r = 19 starts
    // at pixel 0, r = 0 at pixel 266.
    const int top = (BandHistory::kRows - 1 - r) * kWaterfallRowHeight;
    for (int y = top; y < top + kWaterfallRowHeight; ++y) picture.SetPixel(x, y, shade);
  }
}

double BandLooks(double blocks) { return 1.85 * std::max(blocks, 1.0); }

void PaintBandColumnsByNoiseFloor(std::span<const PlacedColumn> columns, double looks,
                                  PixelSurface& picture) {
  if (columns.empty()) return;
  std::vector<float> values;
  values.reserve(columns.size() * BandHistory::kRows);
  for (const PlacedColumn& column : columns) {
    values.insert(values.end(), column.values.begin(), column.values.end());
  }
  std::vector<float> scratch(values.size());
  ContrastSettings settings;
  // The more looks a value averages, the closer the noise's mean lies to its lower quartile, so
  // the white point has to follow `looks`.
  settings.whiteOverQuartileDb = MeanOverQuartileDb(looks);
  NoiseFloorContrast contrast(settings);
  // One measure over all the columns gives them a common grey scale; measured singly, equal levels
  // could differ in shade from column to column.
  contrast.MeasureAll(values, scratch);
  for (const PlacedColumn& column : columns) {
    // A column outside the picture is not painted, though its values have already counted in the
    // measure above.
    if (column.x < 0 || column.x >= picture.Width()) continue;
    for (int r = 0; r < BandHistory::kRows; ++r) {
      const Rgb shade = contrast.Shade(column.values[static_cast<std::size_t>(r)]);
      const int top = (BandHistory::kRows - 1 - r) * kWaterfallRowHeight;
      for (int y = top; y < top + kWaterfallRowHeight; ++y) picture.SetPixel(column.x, y, shade);
    }
  }
}

void PaintBandWaterfallByNoiseFloor(const BandHistory& history, int first, PixelSurface& picture) {
  // A negative `first` would ask the ring for columns before its oldest.
  first = std::max(first, 0);
  std::vector<PlacedColumn> columns;
  for (int i = first; i < history.Count() && i - first < picture.Width(); ++i) {
    columns.push_back({i - first, history.ColumnAt(i)});
  }
  PaintBandColumnsByNoiseFloor(columns, BandLooks(history.BlocksPerColumn()), picture);
}

double WaterfallY(double audioHz) {
  // Row r holds bins 488 + 2r and 489 + 2r, so it spans 487.5 + 2r to 489.5 + 2r in bins: in
  // rows, u = (bin - 487.5) / 2 runs from r at the row's lower edge to r + 1 at its upper one.
  const double u = (audioHz / kBinHz - 487.5) / 2.0;
  // The first row's lower edge, u = 116, gives 20 * 14 = 280, and the last row's upper edge, u =
  // 136, gives 0. About 995.2 Hz is bin 739.5, so u = 126 and y = 140, the middle.
  return (BandHistory::kFirstRow + BandHistory::kRows - u) * kWaterfallRowHeight;
}

}  // namespace tarnwick
