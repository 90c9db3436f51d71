#include "receiver/deep_hell_display.h"

#include <cstdint>

namespace tarnwick {

void PaintDeepCellRow(const DeepLines& lines, const NoiseFloorContrast& contrast, int x,
                      int cellRow, PixelSurface& page) {
  for (int i = 0; i < kDeepLineCount; ++i) {
    page.SetPixel(x, kDeepCellHeight * i + cellRow, contrast.Shade(lines[i]));
  }
}

DeepHellDisplay::DeepHellDisplay(int width)
    : page_(width, kDeepHellHeight), halfPage_(width, kDeepHalfHeight) {}

void DeepHellDisplay::Analyse(const AudioBlock& block) {
  const DeepLines& lines = view_.Analyse(block);
  contrast_.Measure(lines);
  const int x = page_.Width() - 1;
  PaintDeepCellRow(lines, contrast_, x, cellRow_, page_);
  const int pair = cellRow_ / 2;
  for (int i = 0; i < kDeepLineCount; ++i) {
    const int row = kDeepCellHeight * i + 2 * pair;
    const auto mean = static_cast<std::uint8_t>(
        (page_.Pixel(x, row).green + page_.Pixel(x, row + 1).green + 1) / 2);
    halfPage_.SetPixel(x, kDeepHalfCellHeight * i + pair, Rgb{mean, mean, mean});
  }
  if (--cellRow_ < 0) {
    cellRow_ = kDeepCellHeight - 1;
    page_.ScrollLeftOne();
    halfPage_.ScrollLeftOne();
  }
}

void DeepHellDisplay::AlignCellRow(int row) {
  if (row >= 0 && row < kDeepCellHeight) cellRow_ = row;
}

}  // namespace tarnwick
