// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "base/pixel_surface.h"
#include "publish/grabs/line_history.h"

namespace tarnwick {

// A finer waterfall for the grabs than the station's own (band_waterfall.h), painted beside
// it from a LineHistory of the deep view's lines (0.67 Hz) or the QRSS view's (0.17 Hz): the
// band filtered before the rate is halved, so the noise of 2.7 to 5.5 kHz does not fold onto
// it, and a grey scale set from the noise floor of what is painted instead of the sliders.
// The picture spans the band of the station's waterfall, 968.3 Hz at its bottom edge to
// 1022.2 Hz at its top edge, higher frequencies at the top: a picture kWaterfallHeight (280)
// rows high lies under the very frequency scale of the station's waterfall
// (WaterfallFrequencyMarks), and one of any other height under that scale stretched.

// Where a view's lines lie: line i at firstHz + i × spacingHz.
struct LineLayout {
  int count = 0;
  double firstHz = 0.0;
  double spacingHz = 1.0;
};
LineLayout DeepViewLayout();
LineLayout QrssViewLayout();

// How many independent looks at the noise the mean of `blocks` consecutive powers of one line
// amounts to, the window `window` sliding by `hop` of its samples a block. For Gaussian noise
// two powers correlate as the square of their windows' normalised overlap, so windows that
// overlap much count for less than one look each.
double LooksOfMean(std::span<const float> window, int hop, int blocks);

// The looks one column of a history holds, for each view's window.
double DeepViewLooks(int blocksPerColumn);
double QrssViewLooks(int blocksPerColumn);

// The frequency at the middle of pixel row `y` of a waterfall `height` rows high.
double LineWaterfallHz(int y, int height);

// The finer waterfall of the grabs, by the view whose lines fill `history`: where its lines lie,
// the looks at the noise a column of the history holds, and the picture's height. The deep
// view's 80 lines stand in the station's own waterfall's 280 rows, 3.5 rows a line; the QRSS
// view's 320 lines in 640 rows, two a line, under the same scale stretched. (At one row a line
// every row's middle would fall halfway between two lines, and rounding would show some lines
// twice and drop others.)
struct FineWaterfall {
  const LineHistory& history;
  LineLayout layout;
  double looks = 1.0;
  int height = 0;
  double lineHz = 0.0;  // the lines' spacing, as the caption tells it
};
FineWaterfall DeepViewWaterfall(const LineHistory& history);
FineWaterfall QrssViewWaterfall(const LineHistory& history);

// Paints the columns `first` .. history.Count() − 1 into the picture's columns 0, 1, ...: each
// pixel row shows the line nearest to its frequency. The grey scale is measured from all the
// values painted: white from the mean of the noise up (its lower quartile, raised by what
// `looks` looks make of the mean), black 10 dB higher or 6 dB under the strongest value.
// Columns of the picture beyond them stay as they are.
void PaintLineWaterfall(const LineHistory& history, int first, const LineLayout& layout,
                        double looks, PixelSurface& picture);

}  // namespace tarnwick
