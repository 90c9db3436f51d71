// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/fitted_message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "window/scaled_style.h"

namespace tarnwick {

namespace {
// The width at which Qt's box breaks its text, at the desktop's text size.
constexpr int kWrapWidth = 500;
}  // namespace

void FittedMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  Fit();
}

void FittedMessageBox::changeEvent(QEvent* event) {
  QMessageBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Fit();
}

bool FittedMessageBox::event(QEvent* event) {
  // Qt sizes the box again whenever its layout asks, a text changed or a font: fitted after.
  const bool taken = QMessageBox::event(event);
  if (event->type() == QEvent::LayoutRequest) Fit();
  return taken;
}

void FittedMessageBox::DrawIcon() {
  auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  if (label == nullptr || icon() == NoIcon) return;
  // The style's icons come at no more than 32 pixels, which Qt will not enlarge.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  const QIcon drawn = style()->standardIcon(icon() == Information ? QStyle::SP_MessageBoxInformation
                                            : icon() == Warning   ? QStyle::SP_MessageBoxWarning
                                            : icon() == Critical  ? QStyle::SP_MessageBoxCritical
                                                                  : QStyle::SP_MessageBoxQuestion,
                                            nullptr, this);
  QPixmap pixmap = drawn.pixmap(QSize(size, size));
  if (!pixmap.isNull() && pixmap.width() < size) {
    pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (label->pixmap().size() != pixmap.size()) label->setPixmap(pixmap);
}

void FittedMessageBox::Fit() {
  auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!isVisible() || label == nullptr || layout() == nullptr || screen() == nullptr) return;
  DrawIcon();
  const ScaledStyle* scaled = ScaledStyle::OfApplication();
  const double scale = scaled != nullptr ? scaled->ScaleOf(this) : 1.0;
  const int screenWidth = screen()->availableGeometry().width();
  const int wrapWidth =
      std::min(screenWidth / 2, static_cast<int>(std::lround(kWrapWidth * scale)));
  label->setWordWrap(false);
  layout()->activate();
  int width = layout()->totalMinimumSize().width();
  if (width > wrapWidth) {
    label->setWordWrap(true);
    layout()->activate();
    width = std::max(wrapWidth, layout()->totalMinimumSize().width());
  }
  width = std::min(width, screenWidth);
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                   : layout()->totalMinimumSize().height();
  // The lines broken or joined above asked for a layout, which Qt would answer by sizing the box
  // its own way again.
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  if (size() == QSize(width, height)) return;
  // An open box keeps its middle where it was: Qt centred it at its former size.
  const QPoint middle = geometry().center();
  setFixedSize(width, height);
  move(pos() + middle - geometry().center());
}

}  // namespace tarnwick
