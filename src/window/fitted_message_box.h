// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

namespace tarnwick {

// A message box as wide as its text at whatever size its text is drawn. Qt's box wraps its
// text at a width of its own, 500 pixels, whatever its font: at the five-fold text of a
// 3840 x 2160 screen "Invalid Callsign !" is wider than that and breaks before its "!". Here
// that width grows with the box's text against the desktop's, and the icon is drawn again at
// the size the style gives it now.
class FittedMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

  // Sizes the box to its text again: after a change of its texts while it is open.
  void Fit();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void DrawIcon();
};

}  // namespace tarnwick
