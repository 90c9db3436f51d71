#include "ui/picture_grabber.h"

#include <QFile>
#include <QImage>
#include <cstring>

#include "core/replacing_file.h"

namespace tarnwick {

PictureGrabber::PictureGrabber(std::filesystem::path folder, const PixelSurface& hell,
                               const PixelSurface& strip, Now now)
    : folder_(std::move(folder)), hell_(hell), strip_(strip), now_(std::move(now)) {}

std::string PictureGrabber::FileName(std::time_t when, const std::string& what) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(stamp) + "-" + what + ".png";
}

bool PictureGrabber::GrabNow() {
  const std::time_t when = now_();
  error_.clear();
  return SaveSurfacePng(hell_, folder_ / FileName(when, "hell"), error_) &&
         SaveSurfacePng(strip_, folder_ / FileName(when, "spectrum"), error_);
}

bool SaveSurfacePng(const PixelSurface& surface, const std::filesystem::path& path,
                    std::string& error) {
  // The surface's pixels are 0xFFRRGGBB words, which is QImage's RGB32 layout.
  QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
  const auto rowBytes = static_cast<std::size_t>(surface.Width()) * sizeof(std::uint32_t);
  for (int y = 0; y < surface.Height(); ++y) {
    std::memcpy(image.scanLine(y), surface.Data() + static_cast<std::size_t>(y) * surface.Width(),
                rowBytes);
  }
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
    error = "cannot write " + path.string() + ": the PNG could not be written";
    return false;
  }
  if (!file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
