#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "core/pixel_surface.h"

namespace tarnwick {

// Saves what the station shows, for an operator who publishes what the station hears: the
// Hell display and the spectrum strip, each a PNG named by the UTC date and time of the grab
// ("20261215T202100Z-hell.png", "...-spectrum.png"). Each file appears whole under its name,
// so an uploader watching the folder never picks up half a picture.
class PictureGrabber {
 public:
  using Now = std::function<std::time_t()>;

  // `hell` and `strip` are the surfaces the window shows; they must outlive the grabber.
  PictureGrabber(std::filesystem::path folder, const PixelSurface& hell, const PixelSurface& strip,
                 Now now);

  // Writes both pictures. False, with Error() naming the file and the cause, when either
  // could not be written; neither is then left half-written.
  bool GrabNow();
  const std::string& Error() const { return error_; }

  // The name the picture `what` ("hell", "spectrum") of a grab at `when` gets.
  static std::string FileName(std::time_t when, const std::string& what);

 private:
  std::filesystem::path folder_;
  const PixelSurface& hell_;
  const PixelSurface& strip_;
  Now now_;
  std::string error_;
};

// Writes `surface` as a PNG under a temporary name beside `path` and renames it into place
// when it is complete. False, with `error` set, when it could not.
bool SaveSurfacePng(const PixelSurface& surface, const std::filesystem::path& path,
                    std::string& error);

}  // namespace tarnwick
