// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/radio_group.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "controls/window_layout.h"
#include "window/caption_fit.h"
#include "window/text_boxes/station_text.h"

namespace tarnwick {

RadioGroup::RadioGroup(const QString& caption, std::span<const std::string_view> items,
                       QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setAutoFillBackground(true);
  for (std::string_view item : items) {
    auto* button = new QRadioButton(ToWindowText(item), this);
    group_.addButton(button, static_cast<int>(buttons_.size()));
    buttons_.push_back(button);
  }
  group_.setExclusive(true);
  QObject::connect(&group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked && onSelected_) onSelected_(id);
  });
}

void RadioGroup::SetCaption(const QString& caption) {
  caption_ = caption;
  FitCaptions();
}

int RadioGroup::Selected() const {
  return group_.checkedId();
}

void RadioGroup::Select(int index) {
  if (buttons_.empty()) return;
  if (index < 0) {
    // An exclusive group keeps one item checked; it has to let go for a moment to show none.
    group_.setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_.setExclusive(true);
    return;
  }
  buttons_[static_cast<size_t>(std::min(index, Count() - 1))]->setChecked(true);
}

void RadioGroup::SetZoom(double zoom) {
  zoom_ = zoom;
  PlaceItems();
  update();
}

int RadioGroup::Scaled(int pixels) const {
  return static_cast<int>(std::lround(pixels * zoom_));
}

void RadioGroup::paintEvent(QPaintEvent*) {
  // An etched frame from half a line down, broken by the caption at the top left.
  QPainter painter(this);
  const int lineHeight = Scaled(layout::kLineHeight);
  const int top = lineHeight / 2;
  const int w = width();
  const int h = height();
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(0, top, w - 2, h - top - 2);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(1, top + 1, w - 2, h - top - 2);
  if (caption_.isEmpty()) return;
  const QString text = CaptionText();
  painter.setFont(captionFont_);
  const QRect textRect(Scaled(kCaptionIndent), 0,
                       QFontMetrics(captionFont_).horizontalAdvance(text), lineHeight);
  painter.fillRect(textRect, palette().color(QPalette::Window));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceItems();
}

void RadioGroup::PlaceItems() {
  // One column below the caption's line: the room left is shared evenly among the items, and
  // what does not divide evenly goes half above the first item.
  const int count = std::max(1, Count());
  const int lineHeight = Scaled(layout::kLineHeight);
  const int room = height() - lineHeight - Scaled(5);
  const int itemHeight = room / count;
  const int topMargin = lineHeight + Scaled(1) + (room % count) / 2;
  const int itemWidth = width() - Scaled(10);
  for (int i = 0; i < Count(); ++i) {
    buttons_[static_cast<size_t>(i)]->setGeometry(Scaled(8), topMargin + i * itemHeight, itemWidth,
                                                  itemHeight);
  }
  FitCaptions();
}

void RadioGroup::FitCaptions() {
  // The items share one size, the largest at which each stands whole beside its dot: a column
  // of captions in three sizes would look like a mistake.
  QFont items = font();
  for (QRadioButton* button : buttons_) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int room =
        button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    const QFont fitted = FontToFit(font(), button->text(), room);
    if (fitted.pointSizeF() < items.pointSizeF()) items = fitted;
  }
  for (QRadioButton* button : buttons_) button->setFont(items);
  captionFont_ = FontToFit(font(), CaptionText(), width() - 2 * Scaled(kCaptionIndent));
  update();
}

QString RadioGroup::CaptionText() const {
  return QLatin1Char(' ') + caption_ + QLatin1Char(' ');
}

void RadioGroup::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitCaptions();
}

}  // namespace tarnwick
