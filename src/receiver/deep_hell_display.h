// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "base/pixel_surface.h"
#include "receiver/deep_view.h"
#include "receiver/noise_floor_contrast.h"
#include "state/station_state.h"

namespace tarnwick {

// The deep view painted as Hell text: each of its 80 lines a cell of 14 pixel rows, line 0
// (969.0 Hz) at the top and line 79 (1022.2 Hz) at the bottom, the lower frequencies on top
// as in the station's ten channels. Each block paints one pixel per line, at row
// 13 − (block mod 14) of the cell, so a column is built from its bottom row up over 14 blocks,
// as the font sends it; then the page moves on by one column. Dark print on a white page, in
// the view's own grey scale from the noise it measures.
inline constexpr int kDeepCellHeight = 14;
inline constexpr int kDeepHellHeight = kDeepLineCount * kDeepCellHeight;
// The page at half height, for a screen: 80 cells of 14 rows stand 1120 rows high, four times
// the ten channels' 280. Each pixel of the font is two blocks, two rows of a cell, so a cell
// drawn as 7 rows, each the mean grey of two neighbouring rows, still shows every pixel of a
// character, and half the band stands in the channels' height at a size that reads.
inline constexpr int kDeepHalfCellHeight = kDeepCellHeight / 2;
inline constexpr int kDeepHalfHeight = kDeepLineCount * kDeepHalfCellHeight;

// Paints `lines` in `contrast`'s shades into column `x` of `page`, at row `cellRow` (0..13)
// of every line's cell.
void PaintDeepCellRow(const DeepLines& lines, const NoiseFloorContrast& contrast, int x,
                      int cellRow, PixelSurface& page);

// The deep view of the live receiver: the view, its grey scale and its page, fed every
// captured block beside the station's own analysis. Everything is taken when it is made;
// a block allocates nothing.
class DeepHellDisplay {
 public:
  // `width`: columns of the page (the station's Hell display has 521).
  explicit DeepHellDisplay(int width);

  // One captured block: the view's lines, the noise floor measured from them, this block's
  // pixel of every line at the page's right edge; after the 14th block of a column the page
  // moves one pixel left, and the right edge keeps the finished column until the next blocks
  // paint over it.
  void Analyse(const AudioBlock& block);

  const PixelSurface& Page() const { return page_; }
  // The page at half height (kDeepHalfHeight rows), kept in step with it: row r of a cell of
  // this picture is the mean grey of rows 2r and 2r + 1 of the page's cell.
  const PixelSurface& HalfPage() const { return halfPage_; }
  const DeepView& View() const { return view_; }
  const NoiseFloorContrast& Contrast() const { return contrast_; }
  // The cell row the next block paints: 13 down to 0.
  int CellRow() const { return cellRow_; }
  // The next block paints cell row `row` (0..13): the view keeps in step with the station's
  // own Hell display (its HellRow), so that a text stands at the same height in both.
  void AlignCellRow(int row);

  // Which pages the blocks paint: both at first. A page left out stands as it was painted last
  // and costs nothing, not even its move to the left every 14 blocks (about a millisecond for
  // the whole page, whose memory a column a block leaves cold): the grabs want the whole page,
  // the window only the half-height one while it shows it.
  void PaintPages(bool page, bool halfPage) {
    paintPage_ = page;
    paintHalfPage_ = halfPage;
  }

 private:
  DeepView view_;
  NoiseFloorContrast contrast_{DeepViewContrast()};
  PixelSurface page_;
  PixelSurface halfPage_;
  // The grey of every row of the page's right-hand column, painted or not: what the half-height
  // page is made of.
  std::array<std::array<std::uint8_t, kDeepCellHeight>, kDeepLineCount> column_;
  bool paintPage_ = true;
  bool paintHalfPage_ = true;
  int cellRow_ = kDeepCellHeight - 1;
};

}  // namespace tarnwick
