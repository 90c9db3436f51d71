#include "receiver/hell_auto_contrast.h"

#include <array>

#include "receiver/live_display.h"

namespace tarnwick {

ContrastSettings HellChannelContrast() {
  ContrastSettings settings;
  settings.whiteOverQuartileDb = 2.5;
  settings.smoothingBlocks = 32;
  return settings;
}

float HellChannelValue(const StationState& state, int channel) {
  const float lower = state.SpectrumRow[static_cast<std::size_t>(kHellFirstRow + 2 * channel)];
  const float upper = state.SpectrumRow[static_cast<std::size_t>(kHellFirstRow + 2 * channel + 1)];
  return lower > upper ? lower : upper;
}

void PaintHellColumnByContrast(StationState& state, NoiseFloorContrast& contrast,
                               PixelSurface& hell) {
  std::array<float, kHellChannels> values{};
  for (int k = 0; k < kHellChannels; ++k)
    values[static_cast<std::size_t>(k)] = HellChannelValue(state, k);
  contrast.Measure(values);
  const int x = hell.Width() - 1;
  for (int k = 0; k < kHellChannels; ++k) {
    const Rgb shade = contrast.Shade(values[static_cast<std::size_t>(k)]);
    const int top = kHellChannelHeight * k + state.HellRow;
    hell.SetPixel(x, top, shade);
    hell.SetPixel(x, top + kHellCellHeight, shade);
  }
  state.HellRow -= 1;
  if (state.HellRow < 0) {
    state.HellRow = kHellCellHeight - 1;
    hell.ScrollLeftOne();
  }
}

}  // namespace tarnwick
