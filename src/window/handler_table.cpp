// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/handler_table.h"

#include <QAction>

#include "station/station.h"
#include "window/deep_hell_panel.h"
#include "window/on_air_marks.h"

namespace tarnwick {

void WireStation(MainWindow& window, Station& station) {
  WireHandlers(window, station);
  // The receive poll runs when the capture has handed a block over, not on a clock.
  station.Streams().SetCaptureWake([&window] { window.WakeHandOverTimer(); });
  window.AttachSurface(Component::Image2, &station.Receive().Image2());
  window.AttachSurface(Component::Image3, &station.Receive().Image3());
  window.AttachSurface(Component::Image1, &station.View().Image1());
  station.WatchTuning([&window](const Tuning& tuning) { window.ShowTuning(tuning); });
  station.WatchInputLevel([&window](const InputLevelReading& reading, int sensitivity) {
    window.ShowInputLevel(reading, sensitivity);
  });
  // On the air and recording, said in the menu bar's corner (owned by the menu bar).
  new OnAirMarks(window, station.State(), station.Transmit());
  WireDisplayChoices(window, station);
}

void WireDisplayChoices(MainWindow& window, Station& station) {
  window.DeepPanel()->Attach(&station.Receive().Deep().HalfPage());
  QObject::connect(
      window.DeepViewAction(), &QAction::triggered, &window,
      [&window, &station](bool on) { RunGuarded(window, [&] { station.ShowDeepView(on); }); });
  QObject::connect(window.AutomaticContrastAction(), &QAction::triggered, &window,
                   [&window, &station](bool on) {
                     RunGuarded(window, [&] { station.SetAutomaticContrast(on); });
                   });
  // What the station holds is what the window shows, whether the menu chose it or start-up
  // restored it.
  station.WatchDisplays([&window, &station] {
    window.ShowDeepView(station.DeepViewShown());
    window.ShowAutomaticContrast(station.AutomaticContrast());
  });
}

void WirePttDialog(MainWindow& window, Station& station,
                   std::function<PttDialogLists()> presentLists) {
  QObject::connect(window.PttDialogAction(), &QAction::triggered, &window,
                   [&window, &station, presentLists = std::move(presentLists)] {
                     RunGuarded(window, [&] { ShowPttDialog(window, station, presentLists()); });
                   });
}

}  // namespace tarnwick
