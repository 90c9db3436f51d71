// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "fakes/fake_clock.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "station/station.h"
#include "ui_test_support.h"
#include "window/handler_table.h"
#include "window/locale_date_time_format.h"
#include "window/qt_window_thread.h"

namespace tarnwick::testing {

// The real station on the real window, shown offscreen, with fake sound devices, serial port
// and clock, in a temporary folder: the station program as the operator meets it.
struct WindowStation {
  TempFolder folder;
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  FakeSerialLines serial;
  FakeClock clock;
  QtWindowThread windowThread;
  // Set dates as the window writes them; the "C" locale unless a test chooses another.
  LocaleDateTimeFormat dateTimeFormat{QLocale::c()};
  ShownWindow shown;
  MainWindow& window = shown.window;
  std::unique_ptr<Station> station;  // goes before the window it drives
  // The displays chosen kept in the folder's settings file, as the station program keeps them.
  bool keepDisplays = false;
  // Wires more of the station to the window, once the station is built and before the
  // window's first activation starts it.
  std::function<void()> beforeShow;

  // Writes the configuration file (unless `config` is empty), builds the station on the
  // window and shows it; the window's first activation starts the station. False when
  // start-up did not run.
  bool Start(const std::string& config = "G4ABC NONE") {
    if (!config.empty()) std::ofstream(folder.Path() / "QUAMBIX.INI") << config;
    station = std::make_unique<Station>(
        window, StationDevices{capture, playback, serial, clock, windowThread, &dateTimeFormat},
        folder.Path());
    if (keepDisplays) station->KeepDisplaysInSettings();
    WireStation(window, *station);
    if (beforeShow) beforeShow();
    shown.Show();
    return WaitUntil([&] { return window.IsEnabled(Component::Timer2); });
  }
  StationState& State() { return station->State(); }
  // One played buffer served as the sound system and the window serve it: the notification
  // posts the refill to the window's thread, whose event loop builds the next block into the
  // buffer and queues it again. False when nothing was played or no refill came.
  bool PlayOneBlock() {
    if (!playback.PlayOne()) return false;
    return WaitUntil([&] { return playback.QueuedIndexes().size() == 2; });
  }
  QWidget* Widget(Component c) { return window.WidgetOf(c); }
  void ShowPanel(Component panel) {
    window.SetVisible(panel, true);
    window.SetEnabled(panel, true);
  }
};

}  // namespace tarnwick::testing
