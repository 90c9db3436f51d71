// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "base/pixel_surface.h"
#include "base/rgb.h"
#include "state/station_state.h"

namespace tarnwick {

// The two pictures of a recording in the viewer's image (521 × 280), 14 records to a column:
// so a full recording of 7294 records fills all 521 columns.
//
// The waterfall: column c is the mean of records 14c..14c+13, all 256 spectrum rows from the
// top down (row 0, about 657 Hz, at the top), with a marker pixel before rows 1, 11, .., 251
// that opens each band of ten rows. The two markers around band 13 (rows 121..130, the band of
// a 1000 Hz tone) are red, the others green. A column is 282 pixels, so rows 254 and 255 fall
// below the picture.
//
// The Hell picture of band b (1..25, spectrum rows 10b-9..10b): the ten rows as ten strips 28
// pixels apart, lowest frequency at the top, each record one pixel row of every strip, printed
// twice 14 rows apart, 14 records a column from its bottom row up, the walk of HellRow, as the
// live Hell display builds its characters.
//
// Each picture is painted on a white image, so the columns past the end of a shorter
// recording are white, whatever an earlier picture left there.

inline constexpr int kRecordsPerColumn = 14;
inline constexpr int kViewBandCount = 25;
inline constexpr int kRowsPerBand = 10;
inline constexpr Rgb kBandMarkerColour{0, 128, 0};
inline constexpr Rgb kCentreBandMarkerColour{255, 0, 0};

// The first spectrum row of band `band` (1..25).
constexpr int FirstRowOfBand(int band) {
  return kRowsPerBand * (band - 1) + 1;
}

// Paints the waterfall of `records` into `image`, reading into RecordReadBuffer and summing in
// SpectrumRow (single precision), shaded by ShadeOf. Stops after the column whose fourteenth
// read found the end of the recording, or at the image's right edge.
void PaintWaterfall(StationState& state, std::span<const unsigned char> records,
                    PixelSurface& image);

// Paints the Hell picture of band `band` (1..25; held to that range) of `records` into
// `image`, reading into SpectrumRow and starting HellRow at 13. Stops after painting the read
// that found the end (once more from the last record), or at the image's right edge.
void PaintBandHell(StationState& state, std::span<const unsigned char> records, int band,
                   PixelSurface& image);

}  // namespace tarnwick
