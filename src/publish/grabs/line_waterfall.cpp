// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/line_waterfall.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "publish/grabs/band_history.h"
#include "publish/grabs/band_waterfall.h"
#include "receiver/deep_view.h"
#include "receiver/noise_floor_contrast.h"
#include "receiver/qrss_view.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {

namespace {

// Hertz between two bins of the station's analysis, whose rows frame the station's waterfall.
constexpr double kBinHz = 11025.0 / 2.0 / 4096.0;
// The edges of the station's waterfall: the lower edge of row 116's lower bin and the upper
// edge of row 135's upper bin.
constexpr double kBottomHz = (487.5 + 2.0 * BandHistory::kFirstRow) * kBinHz;
constexpr double kTopHz = (487.5 + 2.0 * (BandHistory::kFirstRow + BandHistory::kRows)) * kBinHz;

}  // namespace

LineLayout DeepViewLayout() {
  return {kDeepLineCount, DeepLineHz(0), kDeepLineHz};
}

LineLayout QrssViewLayout() {
  return {kQrssLineCount, QrssLineHz(0), kQrssLineHz};
}

FineWaterfall DeepViewWaterfall(const LineHistory& history) {
  return {history, DeepViewLayout(), DeepViewLooks(history.BlocksPerColumn()), kWaterfallHeight,
          kDeepLineHz};
}

FineWaterfall QrssViewWaterfall(const LineHistory& history) {
  return {history, QrssViewLayout(), QrssViewLooks(history.BlocksPerColumn()), 2 * kQrssLineCount,
          kQrssLineHz};
}

double LooksOfMean(std::span<const float> window, int hop, int blocks) {
  if (blocks <= 1 || window.empty()) return 1.0;
  double energy = 0.0;
  for (float w : window) energy += double{w} * w;
  // Σ over pairs of blocks of the powers' correlation, by their distance.
  double correlated = blocks;
  for (int d = 1; d < blocks; ++d) {
    const std::size_t shift = static_cast<std::size_t>(d) * static_cast<std::size_t>(hop);
    if (shift >= window.size()) break;
    double overlap = 0.0;
    for (std::size_t t = 0; t + shift < window.size(); ++t)
      overlap += double{window[t]} * window[t + shift];
    const double rho = (overlap / energy) * (overlap / energy);
    correlated += 2.0 * (blocks - d) * rho;
  }
  return static_cast<double>(blocks) * blocks / correlated;
}

double DeepViewLooks(int blocksPerColumn) {
  std::array<float, kBlockLength> taper{};
  FillAnalysisTaper(taper);
  return LooksOfMean(taper, kBlockLength / 2, blocksPerColumn);
}

double QrssViewLooks(int blocksPerColumn) {
  const auto view = std::make_unique<QrssView>();
  return LooksOfMean(view->Window(), QrssView::kSamplesPerBlock, blocksPerColumn);
}

double LineWaterfallHz(int y, int height) {
  return kTopHz - (y + 0.5) * (kTopHz - kBottomHz) / height;
}

void PaintLineWaterfall(const LineHistory& history, int first, const LineLayout& layout,
                        double looks, PixelSurface& picture) {
  first = std::max(first, 0);
  const int columns = std::min(history.Count() - first, picture.Width());
  if (columns <= 0 || layout.count <= 0) return;
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(history.Lines()));
  for (int i = 0; i < columns; ++i) {
    const std::span<const float> column = history.ColumnAt(first + i);
    values.insert(values.end(), column.begin(), column.end());
  }
  std::vector<float> scratch(values.size());
  ContrastSettings settings;
  settings.whiteOverQuartileDb = MeanOverQuartileDb(looks);
  NoiseFloorContrast contrast(settings);
  contrast.MeasureAll(values, scratch);

  const int lines = std::min(layout.count, history.Lines());
  // A row more than half a line beyond the view's outer lines is where the view does not
  // listen: it stays white rather than repeat the outer line (the QRSS view's lines begin
  // 0.75 Hz above the picture's lower edge, nine rows of its 640).
  constexpr int kNotHeard = -1;
  std::vector<int> lineOfRow(static_cast<std::size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    const double line =
        std::round((LineWaterfallHz(y, picture.Height()) - layout.firstHz) / layout.spacingHz);
    lineOfRow[static_cast<std::size_t>(y)] =
        line < 0.0 || line > lines - 1 ? kNotHeard : static_cast<int>(line);
  }
  for (int x = 0; x < columns; ++x) {
    const std::span<const float> column = history.ColumnAt(first + x);
    for (int y = 0; y < picture.Height(); ++y) {
      const int line = lineOfRow[static_cast<std::size_t>(y)];
      picture.SetPixel(
          x, y,
          line == kNotHeard ? kWhite : contrast.Shade(column[static_cast<std::size_t>(line)]));
    }
  }
}

}  // namespace tarnwick
