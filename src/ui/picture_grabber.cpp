#include "ui/picture_grabber.h"

#include "ui/png_file.h"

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
  return SavePng(ImageOf(surface), path.string(), error);
}

}  // namespace tarnwick
