// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/scaled_style.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick {

namespace {

// Keeps the wrapped style's own pixels while it reckons a value scaled as a whole after.
class Unscaled {
 public:
  explicit Unscaled(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Unscaled() { flag_ = was_; }
  Unscaled(const Unscaled&) = delete;
  Unscaled& operator=(const Unscaled&) = delete;

 private:
  bool& flag_;
  bool was_;
};

int ScaledBy(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

bool IsAPixelSize(QStyle::PixelMetric metric) {
  switch (metric) {
    // Reckoned by the style from the slider's thumb, which is scaled already.
    case QStyle::PM_SliderSpaceAvailable:
    // A distance of the pointer, not of anything drawn.
    case QStyle::PM_MaximumDragDistance:
      return false;
    default:
      return true;
  }
}

// The sizes that a style reckons as the contents given plus margins of its own: only the margins
// grow. (An item of a list is reckoned from its text and icon alone, in metrics already scaled;
// a line edit's margin is the frame's width the edit was given, scaled already: grown again, a
// line edit stood half as tall again as a combo box beside it.)
bool IsContentsAndMargins(QStyle::ContentsType type) {
  switch (type) {
    case QStyle::CT_PushButton:
    case QStyle::CT_CheckBox:
    case QStyle::CT_RadioButton:
    case QStyle::CT_ToolButton:
    case QStyle::CT_ComboBox:
    case QStyle::CT_SpinBox:
    case QStyle::CT_MenuItem:
    case QStyle::CT_MenuBarItem:
    case QStyle::CT_TabBarTab:
    case QStyle::CT_GroupBox:
    case QStyle::CT_ProgressBar:
      return true;
    default:
      return false;
  }
}

// A combo box's dropped-down list asks for its items' size as menu items, with the combo box as
// the widget and the item's whole rectangle as the contents: what the style adds to that is no
// margin, and grown it left every row of the list blank (seen at a text 1.6 times the
// desktop's). Its text is of the combo box's font, so its rows grow with it as they are.
bool IsComboListItem(QStyle::ContentsType type, const QWidget* widget) {
  return type == QStyle::CT_MenuItem && qobject_cast<const QComboBox*>(widget) != nullptr;
}

}  // namespace

ScaledStyle::ScaledStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      desktopPoints_(QFontInfo(QApplication::font()).pointSizeF()),
      desktopHeight_(QFontMetrics(QApplication::font()).height()) {}

ScaledStyle* ScaledStyle::OfApplication() {
  return dynamic_cast<ScaledStyle*>(QApplication::style());
}

void ScaledStyle::SetScale(QWidget& widget, double scale) {
  const auto it = scales_.find(&widget);
  if (it != scales_.end() && *it == scale) return;
  if (it == scales_.end()) {
    QObject::connect(&widget, &QObject::destroyed, this,
                     [this, key = &widget] { scales_.remove(key); });
  }
  scales_.insert(&widget, scale);
  // What the style measured there is measured again: the sizes of menus and buttons, the places
  // of a slider's thumb and of a radio button's dot.
  QEvent change(QEvent::StyleChange);
  QApplication::sendEvent(&widget, &change);
  for (QWidget* child : widget.findChildren<QWidget*>()) {
    QApplication::sendEvent(child, &change);
    child->updateGeometry();
  }
  widget.update();
}

double ScaledStyle::ScaleOf(const QWidget* widget) const {
  for (const QWidget* place = widget; place != nullptr; place = place->parentWidget()) {
    if (const auto it = scales_.constFind(place); it != scales_.constEnd()) return *it;
    if (place->isWindow()) {
      const double points = place->font().pointSizeF();
      return points > 0 && desktopPoints_ > 0 ? points / desktopPoints_ : 1.0;
    }
  }
  return 1.0;
}

double ScaledStyle::ScaleOfOption(const QStyleOption* option, const QWidget* widget) const {
  if (widget != nullptr) return ScaleOf(widget);
  if (option != nullptr && desktopHeight_ > 0) {
    return static_cast<double>(option->fontMetrics.height()) / desktopHeight_;
  }
  return 1.0;
}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  if (reckoningUnscaled_) return QProxyStyle::pixelMetric(metric, option, widget);
  int pixels = 0;
  {
    const Unscaled own(reckoningUnscaled_);
    pixels = QProxyStyle::pixelMetric(metric, option, widget);
  }
  const double scale = ScaleOfOption(option, widget);
  // A negative metric means "the default" to whoever asks; it is no size.
  if (pixels <= 0 || scale == 1.0 || !IsAPixelSize(metric)) return pixels;
  return std::max(1, ScaledBy(pixels, scale));
}

QSize ScaledStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& contents, const QWidget* widget) const {
  if (reckoningUnscaled_ || !IsContentsAndMargins(type) || IsComboListItem(type, widget)) {
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
  }
  const double scale = ScaleOfOption(option, widget);
  const Unscaled own(reckoningUnscaled_);
  if (scale == 1.0 || !contents.isValid()) {
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
  }
  if (type == CT_PushButton) {
    // A button is never narrower than a width of the style's own (80 pixels), which is a size
    // like any other: reckoned at the desktop's size and enlarged whole.
    const QSize asOnTheDesktop(ScaledBy(contents.width(), 1.0 / scale),
                               ScaledBy(contents.height(), 1.0 / scale));
    const QSize whole = QProxyStyle::sizeFromContents(type, option, asOnTheDesktop, widget);
    return QSize(ScaledBy(whole.width(), scale), ScaledBy(whole.height(), scale))
        .expandedTo(contents);
  }
  const QSize margins = QProxyStyle::sizeFromContents(type, option, contents, widget) - contents;
  return contents + QSize(ScaledBy(margins.width(), scale), ScaledBy(margins.height(), scale));
}

void ScaledStyle::DrawArrowGrown(PrimitiveElement arrow, const QStyleOption& option,
                                 const QRect& room, double scale, QPainter* painter,
                                 const QWidget* widget) const {
  // Drawn as the style draws one at the desktop's size, enlarged about the room's middle: over
  // the style's own, a speck beside grown text, which it covers.
  if (room.isEmpty()) return;
  QStyleOption shape = option;
  shape.rect =
      QRect(0, 0, ScaledBy(room.width(), 1.0 / scale), ScaledBy(room.height(), 1.0 / scale));
  shape.rect.moveCenter(QPoint(0, 0));
  painter->save();
  painter->setClipRect(room);
  painter->translate(QRectF(room).center());
  painter->scale(scale, scale);
  QProxyStyle::drawPrimitive(arrow, &shape, painter, widget);
  painter->restore();
}

void ScaledStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  const double scale = ScaleOfOption(option, widget);
  if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
      control == CC_ScrollBar && bar != nullptr && scale > 1.0) {
    // A scroll bar's buttons grow with its width, their arrows stayed the style's 14 pixels.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const bool across = bar->orientation == Qt::Horizontal;
    const std::pair<SubControl, PrimitiveElement> buttons[] = {
        {SC_ScrollBarSubLine, across ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp},
        {SC_ScrollBarAddLine, across ? PE_IndicatorArrowRight : PE_IndicatorArrowDown}};
    for (const auto& [button, arrow] : buttons) {
      if (!(bar->subControls & button)) continue;
      QStyleOption shape = *option;
      if (!(bar->activeSubControls & button)) shape.state &= ~(State_Sunken | State_MouseOver);
      DrawArrowGrown(arrow, shape, subControlRect(control, option, button, widget), scale, painter,
                     widget);
    }
    return;
  }
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (control != CC_ComboBox || combo == nullptr || scale <= 1.0 ||
      !(combo->subControls & SC_ComboBoxArrow)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The style draws a combo box's arrow at a size of its own, a speck beside grown text: over
  // it, about its middle, the arrow is drawn again as the style draws one at the desktop's size,
  // enlarged.
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  DrawArrowGrown(PE_IndicatorArrowDown, *option,
                 subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget), scale, painter,
                 widget);
}

QRect ScaledStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl part, const QWidget* widget) const {
  QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
  if (!reckoningUnscaled_ && control == CC_ComboBox &&
      (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
    // The style gives a combo box's button a width of its own, 19 pixels beside a text of 40 in
    // the file dialog at 4K, where its grown arrow had no room: the button grows with the text,
    // and the text beside it gives way.
    const double scale = ScaleOfOption(option, widget);
    if (scale <= 1.0) return rect;
    QRect button;
    {
      const Unscaled own(reckoningUnscaled_);
      button = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
    }
    const int left =
        std::max(option->rect.left(), button.right() + 1 - ScaledBy(button.width(), scale));
    if (part == SC_ComboBoxArrow) {
      rect.setLeft(left);
    } else {
      rect.setRight(std::min(rect.right(), left - 1));
    }
    return rect;
  }
  if (reckoningUnscaled_ || control != CC_Slider || part != SC_SliderGroove) return rect;
  // The style gives the groove a thickness of its own, in pixels, about the slider's middle.
  const double scale = ScaleOfOption(option, widget);
  if (scale == 1.0) return rect;
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (slider == nullptr) return rect;
  const QPoint middle = rect.center();
  if (slider->orientation == Qt::Horizontal) {
    rect.setHeight(std::min(option->rect.height(), ScaledBy(rect.height(), scale)));
  } else {
    rect.setWidth(std::min(option->rect.width(), ScaledBy(rect.width(), scale)));
  }
  rect.moveCenter(middle);
  return rect;
}

}  // namespace tarnwick
