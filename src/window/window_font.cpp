// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_font.h"

#include <QApplication>
#include <QFontInfo>

#include "controls/window_layout.h"

namespace tarnwick {

namespace {
constexpr QLatin1String kFamily("DejaVu Sans");
}  // namespace

QFont WindowFont() {
  QFont font(kFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setStretch(QFont::SemiCondensed);
  font.setPointSize(layout::kFontPointSize);
  return font;
}

std::string WindowFontNote() {
  // The font system matches the nearest face it has without a word: the plain cut is wider,
  // and a caption cut at the edge of its place is the first sign of it.
  const QFontInfo drawn(WindowFont());
  if (drawn.family() == kFamily && drawn.styleName().contains(QLatin1String("Condensed"))) {
    return {};
  }
  std::string note =
      "the window's font, DejaVu Sans Condensed, is not installed (on Debian the package "
      "fonts-dejavu-extra): its captions are drawn in ";
  note += (drawn.family() + QLatin1Char(' ') + drawn.styleName()).toStdString();
  note += " instead and may not fit their places";
  return note;
}

QFont DialogsFont() {
  return QApplication::font("QMessageBox");
}

}  // namespace tarnwick
