// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/deep_hell_panel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "controls/window_layout.h"
#include "receiver/deep_hell_display.h"
#include "window/image_view.h"

namespace tarnwick {

namespace {

// The panel spans the scroll bar, the picture and the numbers, in layout pixels.
constexpr int kLeft = layout::kDeepScroll.x;
constexpr int kTop = layout::kDeepPicture.y;
constexpr int kRight = layout::DeepLineMarkOf(0).x + layout::DeepLineMarkOf(0).width;
constexpr int kBottom = layout::kDeepPicture.y + layout::kDeepPicture.height;
// The line each number tells, counted from the first line shown: the third of each four, whose
// middle is level with the number's.
constexpr int kLinesPerMark = DeepHellPanel::kShownLines / layout::kDeepLineMarkCount;
constexpr int kMarkedLine = 2;

QString Megahertz(double hertz) {
  return QString::number(std::round(hertz) / 1e6, 'f', 6);
}

}  // namespace

DeepHellPanel::DeepHellPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DeepHellPanel"));
  // Opaque, so that the Hell display beneath, still painted block by block, is not drawn on the
  // screen where it cannot be seen.
  setAutoFillBackground(true);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("DeepScroll"));
  scroll_->setRange(0, kDeepLineCount - kShownLines);
  scroll_->setPageStep(kShownLines);
  scroll_->setSingleStep(1);
  scroll_->setValue(kFirstShownLine);
  scroll_->setFocusPolicy(Qt::NoFocus);
  clip_ = new QWidget(this);
  clip_->setObjectName(QStringLiteral("DeepPicture"));
  view_ = new ImageView(clip_);
  view_->setObjectName(QStringLiteral("DeepPage"));
  view_->installEventFilter(this);
  for (int k = 0; k < layout::kDeepLineMarkCount; ++k) {
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("DeepLineMark%1").arg(k));
    mark->setTextFormat(Qt::PlainText);
    mark->setAlignment(Qt::AlignCenter);
    mark->setMargin(0);
    mark->setIndent(0);
    marks_.push_back(mark);
  }
  QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this] {
    PlaceParts();
    NameMarks();
  });
  NameMarks();
  SetZoom(1.0);
}

void DeepHellPanel::Attach(const PixelSurface* halfPage) {
  view_->Attach(halfPage);
}

int DeepHellPanel::Scaled(int pixels) const {
  return static_cast<int>(std::lround(pixels * zoom_));
}

void DeepHellPanel::SetZoom(double zoom) {
  zoom_ = zoom;
  view_->SetZoom(zoom);
  // Each edge rounded on its own, as the window places its components, so that the panel
  // covers the Hell display's pixels exactly.
  setGeometry(Scaled(kLeft), Scaled(kTop), Scaled(kRight) - Scaled(kLeft),
              Scaled(kBottom) - Scaled(kTop));
  PlaceParts();
}

void DeepHellPanel::PlaceParts() {
  const auto place = [this](QWidget* widget, const layout::MarkLayout& at) {
    const int left = Scaled(at.x) - Scaled(kLeft);
    const int top = Scaled(at.y) - Scaled(kTop);
    widget->setGeometry(left, top, Scaled(at.x + at.width) - Scaled(at.x),
                        Scaled(at.y + at.height) - Scaled(at.y));
  };
  place(scroll_, layout::kDeepScroll);
  place(clip_, layout::kDeepPicture);
  for (int k = 0; k < static_cast<int>(marks_.size()); ++k) {
    place(marks_[static_cast<std::size_t>(k)], layout::DeepLineMarkOf(k));
  }
  view_->setGeometry(0, -Scaled(kDeepHalfCellHeight * FirstShownLine()),
                     Scaled(layout::kDeepPicture.width), Scaled(kDeepHalfHeight));
}

int DeepHellPanel::FirstShownLine() const {
  return scroll_->value();
}

void DeepHellPanel::ShowLinesFrom(int first) {
  scroll_->setValue(first);
}

int DeepHellPanel::LineAt(int y) const {
  const int inPicture = y - clip_->y();
  if (inPicture < 0 || inPicture >= clip_->height()) return -1;
  const int row = static_cast<int>(std::floor(inPicture / zoom_));
  return std::min(FirstShownLine() + row / kDeepHalfCellHeight, kDeepLineCount - 1);
}

QString DeepHellPanel::LineText(int line) const {
  // The line's frequency as the station measures it, put right for the sound card's clock, and
  // with the dial known for the dial's offset too, as the channels' are.
  const double measured = DeepLineHz(line);
  const double hz = tuning_.AudioHz(measured);
  if (tuning_.DialKnown()) {
    return QStringLiteral("Line %1: %2 MHz (%3 Hz)")
        .arg(line)
        .arg(Megahertz(tuning_.RadioHz(measured)))
        .arg(hz, 0, 'f', 1);
  }
  return QStringLiteral("Line %1: %2 Hz").arg(line).arg(hz, 0, 'f', 1);
}

void DeepHellPanel::ShowTuning(const Tuning& tuning) {
  tuning_ = tuning;
  NameMarks();
}

void DeepHellPanel::NameMarks() {
  for (int k = 0; k < static_cast<int>(marks_.size()); ++k) {
    const int line = FirstShownLine() + kLinesPerMark * k + kMarkedLine;
    QLabel* mark = marks_[static_cast<std::size_t>(k)];
    mark->setNum(line);
    mark->setToolTip(LineText(line));
  }
}

bool DeepHellPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<const QHelpEvent*>(event);
    const int line = LineAt(view_->mapTo(this, help->pos()).y());
    if (line >= 0) QToolTip::showText(help->globalPos(), LineText(line), view_);
    return true;
  }
  if (watched == view_ && event->type() == QEvent::Wheel) {
    // The wheel over the picture moves over the band as over the scroll bar.
    QApplication::sendEvent(scroll_, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tarnwick
