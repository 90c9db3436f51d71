// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/live_display.h"

#include "receiver/receiver_settings.h"
#include "receiver/shading.h"

namespace tarnwick {

ChannelFrequencies HellChannelFrequencies(int channel) {
  // Spectrum row r takes bins FirstBin + 2r - 1 and FirstBin + 2r; a channel takes two rows.
  const int lowestBin = kAnalysisFirstBin + 2 * (kHellFirstRow + 2 * channel) - 1;
  const double hertzPerBin = static_cast<double>(kSampleRate) / (4.0 * kAnalysisHalfWindowLength);
  return {lowestBin * hertzPerBin, (lowestBin + 3) * hertzPerBin};
}

void ScrollSpectrumStrip(PixelSurface& strip) {
  strip.ScrollLeftOne();
}

void PaintStripRow(const StationState& state, PixelSurface& strip, int row, float value) {
  const bool marker = row == kStripMarkerLow || row == kStripMarkerHigh;
  strip.SetPixel(strip.Width() - 1, row, marker ? kRed : ShadeOf(state, value));
}

void PaintHellColumn(StationState& state, PixelSurface& hell) {
  std::array<Rgb, kHellChannels> shades;
  for (int k = 0; k < kHellChannels; ++k) {
    const float lower = state.SpectrumRow[kHellFirstRow + 2 * k];
    const float upper = state.SpectrumRow[kHellFirstRow + 2 * k + 1];
    // A signal between the two rows shows by the stronger; on a tie the upper row's value.
    const float value = lower > upper ? lower : upper;
    shades[k] = ShadeOf(state, value);
  }
  PaintHellColumnShades(state, shades, hell);
}

void PaintHellColumnShades(StationState& state, const std::array<Rgb, kHellChannels>& shades,
                           PixelSurface& hell) {
  const int x = hell.Width() - 1;
  for (int k = 0; k < kHellChannels; ++k) {
    const int top = kHellChannelHeight * k + state.HellRow;
    hell.SetPixel(x, top, shades[k]);
    hell.SetPixel(x, top + kHellCellHeight, shades[k]);
  }
  state.HellRow -= 1;
  if (state.HellRow < 0) {
    state.HellRow = kHellCellHeight - 1;
    hell.ScrollLeftOne();
  }
}

}  // namespace tarnwick
