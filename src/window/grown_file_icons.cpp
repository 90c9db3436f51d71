// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/grown_file_icons.h"

#include <QPixmap>

namespace tarnwick {

QIcon GrownFileIcons::icon(IconType type) const {
  return Grown(QFileIconProvider::icon(type));
}

QIcon GrownFileIcons::icon(const QFileInfo& info) const {
  return Grown(QFileIconProvider::icon(info));
}

QIcon GrownFileIcons::Grown(const QIcon& icon) const {
  const QSize wanted(side_, side_);
  if (side_ <= 0 || icon.isNull() || icon.actualSize(wanted).height() >= side_) return icon;
  const QPixmap largest = icon.pixmap(wanted);
  if (largest.isNull()) return icon;
  // Kept beside the icon's own sizes, so that a smaller view still takes the sharp one.
  QIcon grown = icon;
  grown.addPixmap(largest.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return grown;
}

}  // namespace tarnwick
