#pragma once

#include <QImage>
#include <string>
#include <string_view>

#include "core/pixel_surface.h"

namespace tarnwick::cli {

// What the commands that paint a picture share: their settings and their PNG output.

// A whole decimal number within [low, high], nothing else.
bool ParseSetting(std::string_view text, int low, int high, int& value);

// The surface's pixels as an image of the same size.
QImage ImageOf(const PixelSurface& picture);

// Writes the PNG under a temporary name and renames it into place when it is complete.
bool SavePng(const QImage& image, const std::string& path, std::string& error);

}  // namespace tarnwick::cli
