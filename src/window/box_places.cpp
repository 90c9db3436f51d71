// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/box_places.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

namespace tarnwick {

namespace {

bool StandsOnAnother(const QWidget& box, QPoint at, int near) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &box || !other->isVisible() || qobject_cast<const QDialog*>(other) == nullptr) {
      continue;
    }
    if ((other->pos() - at).manhattanLength() < near) return true;
  }
  return false;
}

}  // namespace

void PlaceApartFromOpenBoxes(QWidget& box) {
  const int step = 2 * box.fontMetrics().height();
  const QRect free = box.screen() != nullptr ? box.screen()->availableGeometry() : QRect();
  QPoint at = box.pos();
  // Bounded: a screen full of boxes leaves the last where it falls.
  for (int tries = 0; tries < 32 && StandsOnAnother(box, at, step / 2); ++tries) {
    at += QPoint(step, step);
    if (!free.isEmpty() &&
        (at.x() + box.width() > free.right() + 1 || at.y() + box.height() > free.bottom() + 1)) {
      at = free.topLeft() + QPoint(step, step) * (tries % 4);
    }
  }
  if (at != box.pos()) box.move(at);
}

void KeepOnScreen(QWidget& window) {
  if (window.screen() == nullptr) return;
  const QRect screen = window.screen()->availableGeometry();
  QRect place = window.frameGeometry();
  if (place.right() > screen.right()) place.moveRight(screen.right());
  if (place.bottom() > screen.bottom()) place.moveBottom(screen.bottom());
  if (place.left() < screen.left()) place.moveLeft(screen.left());
  if (place.top() < screen.top()) place.moveTop(screen.top());
  if (place.topLeft() != window.frameGeometry().topLeft()) window.move(place.topLeft());
}

}  // namespace tarnwick
