// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/caption_fit.h"

#include <QStringList>
#include <algorithm>

namespace tarnwick {

namespace {
// Each try is this much smaller than the last, once the first has shrunk in proportion: the
// text's width does not follow its point size exactly, as glyphs are set on whole pixels.
constexpr double kStep = 0.97;
constexpr double kSmallest = 0.5;
}  // namespace

int CaptionWidth(const QFontMetrics& metrics, const QString& caption) {
  int widest = 0;
  for (const QString& line : caption.split(QLatin1Char('\n'))) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    widest = std::max(widest, metrics.horizontalAdvance(line.left(end)));
  }
  return widest;
}

QFont FontToFit(const QFont& font, const QString& caption, int room) {
  const int wide = CaptionWidth(QFontMetrics(font), caption);
  const double points = font.pointSizeF();
  if (wide <= room || wide <= 0 || points <= 0) return font;
  QFont fitted = font;
  double size = points * std::max(kSmallest, static_cast<double>(room) / wide);
  for (;;) {
    fitted.setPointSizeF(size);
    if (CaptionWidth(QFontMetrics(fitted), caption) <= room || size <= points * kSmallest) break;
    size = std::max(points * kSmallest, size * kStep);
  }
  return fitted;
}

}  // namespace tarnwick
