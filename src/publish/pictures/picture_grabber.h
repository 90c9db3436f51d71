#pragma once

#include <ctime>
#include <functional>

#include "base/pixel_surface.h"
#include "publish/grabs/band_history.h"
#include "publish/grabs/grab_saver.h"
#include "state/station_state.h"

namespace tarnwick {

// Makes the pictures an operator publishes of what the station hears: the Hell display, and
// a waterfall of the Hell channels' band over the grab period, each with a caption line (the
// callsign, the dial when it is known, the period in UTC) and its scales. A GrabSaver saves
// them under names by the UTC date and time of the grab and under the latest names.
//
// Taking them is split in two: the pixels are taken where the station paints them, on the
// window's thread, in a few milliseconds; their encoding as PNG, some tens of milliseconds, is
// the job's own step, for the worker that saves them.
class PictureGrabber {
 public:
  using Now = std::function<std::time_t()>;

  // `hell`, `band` and `state` are the station's; they must outlive the grabber.
  PictureGrabber(const PixelSurface& hell, const BandHistory& band, const StationState& state,
                 double periodMinutes, Now now);

  // Both pictures as they stand now, laid out with their captions and scales; the job's
  // encode step owns copies of them and may run on any thread.
  GrabJob Take() const;

 private:
  const PixelSurface& hell_;
  const BandHistory& band_;
  const StationState& state_;
  double periodSeconds_;
  Now now_;
};

}  // namespace tarnwick
