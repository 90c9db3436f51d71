// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/pictures/png_file.h"

#include <QFile>
#include <cstring>

#include "base/replacing_file.h"

namespace tarnwick {

QImage ImageOf(const PixelSurface& picture) {
  // The surface's pixels are 0xFFRRGGBB words, which is QImage's RGB32 layout.
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  // A picture with no pixels (a waterfall before its first block) has no rows to copy into.
  if (image.isNull()) return image;
  const auto rowBytes = static_cast<std::size_t>(picture.Width()) * sizeof(std::uint32_t);
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(image.scanLine(y), picture.Data() + static_cast<std::size_t>(y) * picture.Width(),
                rowBytes);
  }
  return image;
}

bool SavePng(const QImage& image, const std::string& path, std::string& error) {
  ReplacingFile file;
  if (!file.Open(path)) {
    error = file.Error();
    return false;
  }
  bool saved = false;
  {
    QFile device;
    if (device.open(file.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
      saved = image.save(&device, "PNG") && device.flush() && device.error() == QFile::NoError;
    }
  }
  if (!saved) {
    error = "cannot write " + path + ": the PNG could not be written";
    return false;
  }
  if (!file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
