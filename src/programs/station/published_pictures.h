#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "base/pixel_surface.h"
#include "controls/window_thread.h"
#include "process/way_out/exit_deadline.h"
#include "programs/station/grab_rounds.h"
#include "programs/station/page_publisher.h"
#include "programs/station/station_options.h"
#include "publish/grabs/band_history.h"
#include "publish/page/page_server.h"
#include "publish/pictures/picture_grabber.h"
#include "station/station.h"

namespace tarnwick::app {

// What the station publishes of what it hears, with its window or without one: the pictures
// for the grab folder and for the page, every --grab-every minutes and at exit, and the page's
// status every two seconds. Made only when the command line asks for a folder or a page.
class PublishedPictures {
 public:
  // `hell` is the station's Hell display; `server` is served (none for no page). `say` is how a
  // word of the grabs reaches the operator (GrabRounds::Say). All must outlive this.
  PublishedPictures(const StationOptions& options, Station& station, const PixelSurface& hell,
                    WindowThread& windowThread, PageServer* server, GrabRounds::Say say);

  // The block's spectrum rows as the station analyses them, for the waterfall.
  void Heard(const SpectrumRowArray& rows);
  // The station has started: the page publishes from now on.
  void StationStarted();
  // The way out, after the lines are lowered: the last grab into the folder.
  void AtExit(ExitDeadline& deadline);
  // The status shown on the page: `line` added below the station's own (empty for none).
  void SetNote(std::string line);

 private:
  std::unique_ptr<BandHistory> band_;
  std::unique_ptr<PictureGrabber> grabber_;
  std::unique_ptr<PagePublisher> page_;
  std::unique_ptr<GrabRounds> grabs_;
  QTimer grabTimer_;
  QTimer statusTimer_;
};

}  // namespace tarnwick::app
