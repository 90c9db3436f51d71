// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <string>

#include "base/pixel_surface.h"

namespace tarnwick {

// The pictures the station and its command-line tool save: a pixel surface as a PNG file.

// The surface's pixels as an image of the same size.
QImage ImageOf(const PixelSurface& picture);

// Writes the PNG under a temporary name and renames it into place when it is complete, so an
// uploader or a viewer never picks up half a picture. False, with `error` set, when it could
// not.
bool SavePng(const QImage& image, const std::string& path, std::string& error);

}  // namespace tarnwick
