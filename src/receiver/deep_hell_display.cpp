// SPDX-License-Identifier: GPL-3.0-or-later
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
    : page_(width, kDeepHellHeight), halfPage_(width, kDeepHalfHeight) {
  for (auto& cell : column_) cell.fill(255);
}

void DeepHellDisplay::Analyse(const AudioBlock& block) {
  const DeepLines& lines = view_.Analyse(block);
  contrast_.Measure(lines);
  const int x = page_.Width() - 1;
  const int pair = cellRow_ / 2;
  for (int i = 0; i < kDeepLineCount; ++i) {
    const std::uint8_t level = contrast_.Level(lines[static_cast<std::size_t>(i)]);
    auto& cell = column_[static_cast<std::size_t>(i)];
    cell[static_cast<std::size_t>(cellRow_)] = level;
    if (paintPage_) page_.SetPixel(x, kDeepCellHeight * i + cellRow_, Rgb{level, level, level});
    if (paintHalfPage_) {
      const auto mean =
          static_cast<std::uint8_t>((cell[static_cast<std::size_t>(2 * pair)] +
                                     cell[static_cast<std::size_t>(2 * pair + 1)] + 1) /
                                    2);
      halfPage_.SetPixel(x, kDeepHalfCellHeight * i + pair, Rgb{mean, mean, mean});
    }
  }
  if (--cellRow_ < 0) {
    cellRow_ = kDeepCellHeight - 1;
    if (paintPage_) page_.ScrollLeftOne();
    if (paintHalfPage_) halfPage_.ScrollLeftOne();
  }
}

void DeepHellDisplay::AlignCellRow(int row) {
  if (row >= 0 && row < kDeepCellHeight) cellRow_ = row;
}

}  // namespace tarnwick
