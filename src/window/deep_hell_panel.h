// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <vector>

#include "base/pixel_surface.h"
#include "state/tuning.h"

class QLabel;
class QScrollBar;

namespace tarnwick {

class ImageView;

// The deep view (receiver/deep_hell_display.h) in the window, in the Hell display's place
// while the operator has chosen it (window_layout.h, kDeepPicture): the half-height page, 40
// of its 80 lines at a time, each line's cell 7 layout pixels high. The whole band at once
// would give a line 3.5 pixels, too low for a character to be read even at the zoom that fills
// a 1280 × 800 screen (6.6 screen pixels a line against 13 for half the band), so the other
// half is a scroll bar, or the mouse wheel over the picture, away. Every fourth line shown is
// numbered beside the picture, its frequency in the number's tooltip, and the picture tells
// the line under the pointer, as the channels do.
class DeepHellPanel : public QWidget {
 public:
  static constexpr int kShownLines = 40;
  // The middle half of the band at first: 982.5 to 1008.7 Hz, the 1000 Hz tone on line 46.
  static constexpr int kFirstShownLine = 20;

  explicit DeepHellPanel(QWidget* parent);

  // The deep view's half-height page; nullptr shows nothing.
  void Attach(const PixelSurface* halfPage);
  ImageView* View() const { return view_; }
  // Places the panel and its parts at the window's zoom.
  void SetZoom(double zoom);
  // What the station knows of the radio's tuning: the lines' frequencies put right by it, and
  // with the dial known radio frequencies too.
  void ShowTuning(const Tuning& tuning);

  int FirstShownLine() const;
  void ShowLinesFrom(int first);
  // The line at `y` pixels from the top of the panel, or -1 off the picture.
  int LineAt(int y) const;
  // What the operator is told of a line: "Line 46: 1000.0 Hz", with the dial
  // "Line 46: 14.071000 MHz (1000.0 Hz)".
  QString LineText(int line) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceParts();
  void NameMarks();
  int Scaled(int pixels) const;

  double zoom_ = 1.0;
  Tuning tuning_{};
  QScrollBar* scroll_ = nullptr;
  QWidget* clip_ = nullptr;  // the picture's place, which cuts the page to the lines shown
  ImageView* view_ = nullptr;
  std::vector<QLabel*> marks_;
};

}  // namespace tarnwick
