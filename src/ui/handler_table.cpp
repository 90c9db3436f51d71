/*
 * Joins a window to a station: the handlers first, then the addresses of three pictures its parts
 * give out.
 */
#include "ui/handler_table.h"

#include "core/station.h"

namespace tarnwick {

void WireStation(MainWindow& window, Station& station) {
  WireHandlers(window, station);
  window.AttachSurface(Component::Image2, &station.Receive().Image2());
  window.AttachSurface(Component::Image3, &station.Receive().Image3());
  window.AttachSurface(Component::Image1, &station.View().Image1());
}

}  // namespace tarnwick
