// SPDX-License-Identifier: GPL-3.0-or-later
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
  for (int k = 0; k < kHellChannels; ++k) values[k] = HellChannelValue(state, k);
  contrast.Measure(values);
  std::array<Rgb, kHellChannels> shades;
  for (int k = 0; k < kHellChannels; ++k) shades[k] = contrast.Shade(values[k]);
  PaintHellColumnShades(state, shades, hell);
}

}  // namespace tarnwick
