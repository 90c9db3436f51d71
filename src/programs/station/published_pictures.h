// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <memory>
#include <string>

#include "base/pixel_surface.h"
#include "controls/window_thread.h"
#include "process/way_out/exit_deadline.h"
#include "programs/station/grab_publishing.h"
#include "programs/station/grab_rounds.h"
#include "programs/station/grab_settings.h"
#include "programs/station/page_publisher.h"
#include "programs/station/station_options.h"
#include "publish/page/page_server.h"
#include "station/station.h"

namespace tarnwick::app {

// What the station publishes of what it hears, with its window or without one: the pictures
// for the grab folder and for the page, at the end of each period by the clock and at exit, with
// what goes out after each grab, and the page's status every two seconds. Made only when the
// command line asks for a folder or a page.
class PublishedPictures {
 public:
  // `hell` is the station's Hell display; `server` is served (none for no page). `say` is how a
  // word of the grabs reaches the operator (GrabRounds::Say). All must outlive this.
  PublishedPictures(const StationOptions& options, const GrabSettings& settings, Station& station,
                    const PixelSurface& hell, WindowThread& windowThread, PageServer* server,
                    GrabRounds::Say say);

  // The block's spectrum rows as the station analyses them, before its Hell pixel is painted.
  void Heard(const SpectrumRowArray& rows);
  // The station has started: the page publishes from now on, its pictures from the first.
  void StationStarted();
  // The way out, after the lines are lowered: the last grab into the folder.
  void AtExit(ExitDeadline& deadline);
  // The status shown on the page: `line` added below the station's own (empty for none).
  void SetNote(std::string line);

 private:
  Station& station_;
  std::unique_ptr<PagePublisher> page_;
  std::unique_ptr<GrabPublishing> grabs_;
  QTimer statusTimer_;
};

}  // namespace tarnwick::app
