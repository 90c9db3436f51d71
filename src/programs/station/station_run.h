// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "audio/setup/sound_setup.h"
#include "base/clock.h"
#include "base/clock_sync.h"
#include "keying/ptt_lines.h"
#include "process/way_out/exit_deadline.h"
#include "process/way_out/exit_signals.h"
#include "programs/station/grab_settings.h"
#include "programs/station/station_options.h"
#include "publish/page/page_server.h"
#include "window/qt_window_thread.h"

namespace tarnwick::app {

// What the station program has made ready before the station itself starts, the same with a
// window or without one: its options and folder, what its settings file gives the grabs, the
// page's server, the sound devices, the PTT, the clock, the window's thread and the way out.
struct StationRun {
  const StationOptions& options;
  std::filesystem::path folder;
  const GrabSettings& grabSettings;
  PageServer& pageServer;  // serving when options.serve says so
  SoundDevices& sound;
  PttLines& ptt;
  Clock& clock;
  ClockSyncSource& clockSync;
  QtWindowThread& windowThread;
  ExitDeadline& deadline;
  ExitSignals& exitSignals;
};

// The station with its window, until the window closes or a signal ends it: the exit status.
int RunWithWindow(int argc, char** argv, StationRun& run);
// The station with no window and no display (--headless), until a signal ends it.
int RunHeadless(int argc, char** argv, StationRun& run);

}  // namespace tarnwick::app
