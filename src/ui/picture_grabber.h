#pragma once

#include <QByteArray>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "core/pixel_surface.h"
#include "core/station_state.h"
#include "receiver/band_history.h"

namespace tarnwick {

// What one grab made: the two pictures as their PNG files hold them.
struct GrabbedPictures {
  std::time_t when = 0;  // 0 before the first grab
  QByteArray hellPng;
  QByteArray waterfallPng;
};

// Makes the pictures an operator publishes of what the station hears: the Hell display, and
// a waterfall of the Hell channels' band over the grab period, each with a caption line (the
// callsign, the dial when it is known, the period in UTC) and its scales. In a folder, each is
// saved under a name of its own, by the UTC date and time of the grab
// ("20261215T202100Z-hell.png", "...-waterfall.png"), and under a fixed name for the newest
// ("latest-hell.png", "latest-waterfall.png"). Every file appears whole under its name, the
// fixed ones too, so an uploader or a web page reading them never takes half a picture.
class PictureGrabber {
 public:
  using Now = std::function<std::time_t()>;

  // `hell`, `band` and `state` are the station's; they must outlive the grabber. `folder`
  // empty makes the pictures without saving them (for the station's page only).
  PictureGrabber(std::filesystem::path folder, const PixelSurface& hell, const BandHistory& band,
                 const StationState& state, double periodMinutes, Now now);

  // After each grab, removes the grabs of the folder older than `days` (0 keeps them all).
  void KeepDays(double days) { keepDays_ = days; }

  // Makes both pictures and saves them. False, with Error() naming the file and the cause,
  // when a file could not be written; none is then left half-written, and the pictures are
  // still made.
  bool GrabNow();
  const std::string& Error() const { return error_; }
  const GrabbedPictures& Latest() const { return latest_; }

 private:
  bool Save(const QByteArray& png, const std::string& name);

  std::filesystem::path folder_;
  const PixelSurface& hell_;
  const BandHistory& band_;
  const StationState& state_;
  double periodSeconds_;
  Now now_;
  double keepDays_ = 0.0;
  std::string error_;
  GrabbedPictures latest_;
};

}  // namespace tarnwick
