// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_pictures.h"

#include <algorithm>

#include "receiver/live_display.h"
#include "receiver/shading.h"
#include "recording/record_reader.h"

namespace tarnwick {

namespace {

// The mean of 14 records in single precision, as a multiply by one fourteenth.
constexpr float kOneFourteenth = 1.0f / static_cast<float>(kRecordsPerColumn);
constexpr int kFirstCentreMarkerRow = FirstRowOfBand(13);
constexpr int kSecondCentreMarkerRow = FirstRowOfBand(14);

}  // namespace

void PaintWaterfall(StationState& state, std::span<const unsigned char> records,
                    PixelSurface& image) {
  // A shorter recording must not show an earlier picture's columns past its end.
  image.FillWhite();
  RecordReader reader(records);
  for (int column = 0;; ++column) {
    state.SpectrumRow.fill(0.0f);
    bool lastReadDelivered = false;
    for (int i = 0; i < kRecordsPerColumn; ++i) {
      lastReadDelivered = reader.ReadNext(state.RecordReadBuffer);
      for (int r = 0; r < kRowCount; ++r) state.SpectrumRow[r] += state.RecordReadBuffer[r];
    }
    for (float& value : state.SpectrumRow) value *= kOneFourteenth;

    int y = 0;
    for (int r = 0; r < kRowCount; ++r) {
      if (r % kRowsPerBand == 1) {
        const bool centre = r == kFirstCentreMarkerRow || r == kSecondCentreMarkerRow;
        image.SetPixel(column, y++, centre ? kCentreBandMarkerColour : kBandMarkerColour);
      }
      image.SetPixel(column, y++, ShadeOf(state, state.SpectrumRow[r]));
    }
    if (column + 1 >= image.Width() || !lastReadDelivered) break;
  }
}

void PaintBandHell(StationState& state, std::span<const unsigned char> records, int band,
                   PixelSurface& image) {
  const int firstRow = FirstRowOfBand(std::clamp(band, 1, kViewBandCount));
  image.FillWhite();
  RecordReader reader(records);
  state.HellRow = kHellCellHeight - 1;
  int column = 0;
  for (;;) {
    const bool delivered = reader.ReadNext(state.SpectrumRow);
    for (int k = 0; k < kRowsPerBand; ++k) {
      const Rgb shade = ShadeOf(state, state.SpectrumRow[firstRow + k]);
      const int top = kHellChannelHeight * k + state.HellRow;
      image.SetPixel(column, top, shade);
      image.SetPixel(column, top + kHellCellHeight, shade);
    }
    state.HellRow -= 1;
    if (state.HellRow < 0) {
      state.HellRow = kHellCellHeight - 1;
      ++column;
    }
    if (column >= image.Width() || !delivered) break;
  }
}

}  // namespace tarnwick
