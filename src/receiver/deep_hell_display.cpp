#include "receiver/deep_hell_display.h"

namespace tarnwick {

void PaintDeepCellRow(const DeepLines& lines, const NoiseFloorContrast& contrast, int x,
                      int cellRow, PixelSurface& page) {
  for (int i = 0; i < kDeepLineCount; ++i) {
    page.SetPixel(x, kDeepCellHeight * i + cellRow, contrast.Shade(lines[i]));
  }
}

DeepHellDisplay::DeepHellDisplay(int width) : page_(width, kDeepHellHeight) {}

void DeepHellDisplay::Analyse(const AudioBlock& block) {
  const DeepLines& lines = view_.Analyse(block);
  contrast_.Measure(lines);
  PaintDeepCellRow(lines, contrast_, page_.Width() - 1, cellRow_, page_);
  if (--cellRow_ < 0) {
    cellRow_ = kDeepCellHeight - 1;
    page_.ScrollLeftOne();
  }
}

}  // namespace tarnwick
