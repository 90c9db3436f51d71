// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QProxyStyle>

namespace tarnwick {

// The desktop's style with its pixels grown in step with the text they stand beside. A style
// draws a radio button's dot, a slider's groove and thumb, a button's margins, a menu bar's
// spacing and a message box's icon in pixels of its own, fixed for a desktop's text of about
// 12 pixels: beside the 50-pixel text of a layout zoomed five times on a 3840 x 2160 screen
// they shrink to hairlines and specks. Here each of those pixels is multiplied by the scale of
// the place it is drawn in.
//
// The scale of a place is that of the nearest widget, the one drawn or one it lies in, given a
// scale by SetScale; a window given none is scaled as its text is against the desktop's (a
// message box, the file dialog, a tooltip, a dropped-down menu: the window sets their fonts).
class ScaledStyle : public QProxyStyle {
 public:
  // Wraps the application's style as it stands; install it with QApplication::setStyle.
  ScaledStyle();

  // The style of the application, when it is one of these (nullptr otherwise).
  static ScaledStyle* OfApplication();
  // `widget` and everything within it drawn at `scale` (1: the desktop's own size). The widget
  // is told, so that it lays itself out again.
  void SetScale(QWidget& widget, double scale);
  // The scale a widget is drawn at.
  double ScaleOf(const QWidget* widget) const;
  // The desktop's text, in points: what a window's text is measured against.
  double DesktopPoints() const { return desktopPoints_; }

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override;

 private:
  double ScaleOfOption(const QStyleOption* option, const QWidget* widget) const;
  void DrawArrowGrown(PrimitiveElement arrow, const QStyleOption& option, const QRect& room,
                      double scale, QPainter* painter, const QWidget* widget) const;

  double desktopPoints_;
  int desktopHeight_;
  QHash<const QWidget*, double> scales_;
  // Set while the wrapped style reckons a value that is scaled as a whole afterwards: the
  // metrics it asks for on the way stay the desktop's, or they would be scaled twice.
  mutable bool reckoningUnscaled_ = false;
};

}  // namespace tarnwick
