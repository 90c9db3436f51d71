// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileIconProvider>

namespace tarnwick {

// The file dialog's icons at the size its grown text asks for. An icon never enlarges its
// pixmaps, and the desktop's "Computer" comes only at 16 pixels: beside the places' text of 40
// on a 3840 x 2160 screen it stood a speck, where the folders' icons, which come larger, grew.
// Each icon smaller than the size set is given its largest pixmap, enlarged.
class GrownFileIcons : public QFileIconProvider {
 public:
  void SetSide(int pixels) { side_ = pixels; }
  int Side() const { return side_; }

  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;

 private:
  QIcon Grown(const QIcon& icon) const;

  int side_ = 0;
};

}  // namespace tarnwick
