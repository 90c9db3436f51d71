// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "base/pixel_surface.h"
#include "publish/grabs/grab_scales.h"

namespace tarnwick {

// The published pictures as they are laid out: the caption's two lines along the top, the
// frequency scale to the left of the picture, and under it its time scale. The picture itself
// (the Hell display, the waterfall's columns) stands pixel for pixel at kGrabAreaLeft,
// kGrabAreaTop; the rest is white with black writing.
inline constexpr int kGrabCaptionLineHeight = 16;
inline constexpr int kGrabCaptionHeight = 2 * kGrabCaptionLineHeight + 2;
inline constexpr int kGrabScaleWidth = 100;
inline constexpr int kGrabTimeScaleHeight = 20;
inline constexpr int kGrabRightMargin = 8;
// So that a short waterfall (a station just started) still has room for its caption.
inline constexpr int kGrabMinimumWaterfallWidth = 420;
inline constexpr int kGrabAreaLeft = kGrabScaleWidth;
inline constexpr int kGrabAreaTop = kGrabCaptionHeight;

// The Hell display with its caption, the frequency of each channel beside it and its UTC time
// scale under it (no room for one without `times`). Its channels stand in the other order
// from the window's, channel 0 (the lowest) at the bottom (HellChannelTop), each one's rows as
// they are, so that the text reads as it does in the window.
// The deep view's page goes the same way with `stripHeight` its lines' 14 rows.
QImage HellGrabImage(const PixelSurface& hell, const GrabCaptionLines& caption,
                     const std::vector<ScaleMark>& channels,
                     const std::vector<ScaleMark>* times = nullptr,
                     int stripHeight = kHellChannelHeight);

// The waterfall with its caption, its frequency scale and its UTC time scale.
QImage WaterfallGrabImage(const PixelSurface& waterfall, const GrabCaptionLines& caption,
                          const std::vector<ScaleMark>& frequencies,
                          const std::vector<ScaleMark>& times);

}  // namespace tarnwick
