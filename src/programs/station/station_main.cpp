// SPDX-License-Identifier: GPL-3.0-or-later
// The station: the sound card (or WAV files), the serial port and the clock, with its window or
// without one.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "audio/setup/sound_setup.h"
#include "base/clock.h"
#include "base/clock_sync.h"
#include "base/folder_lock.h"
#include "keying/hamlib_lines.h"
#include "keying/posix_serial_lines.h"
#include "keying/ptt_lines.h"
#include "process/stderr/stderr_guard.h"
#include "process/way_out/exit_deadline.h"
#include "process/way_out/exit_signals.h"
#include "programs/station/display_check.h"
#include "programs/station/grab_settings.h"
#include "programs/station/kept_sound_devices.h"
#include "programs/station/station_options.h"
#include "programs/station/station_run.h"
#include "programs/version.h"
#include "publish/page/page_server.h"
#include "window/qt_window_thread.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "tarnwick: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick;
  // First of all: from here to the last instant an exit signal ends the process, whatever the
  // process is doing (waiting for a capture FIFO's writer, or for a sound server). Before any
  // other thread starts, so that the sound system's threads inherit the signals' block.
  ExitDeadline deadline;
  ExitSignals exitSignals(deadline);
  // Next, before any library is started: stderr, which nobody may read for days, made unable to
  // fill the disk or to stop the station. Its threads, too, inherit the exit signals' block.
  app::StderrGuard stderrGuard(STDERR_FILENO, std::cerr, app::GuardEnd::KeepToExit);
  const app::ParsedOptions parsed = app::ParseStationOptions(argc - 1, argv + 1);
  if (!parsed.error.empty()) return Fail(parsed.error + " (try --help)");
  const app::StationOptions& options = parsed.options;
  if (options.help) {
    std::cout << app::kStationUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "tarnwick " << kVersion << "\n";
    return 0;
  }
  if (options.listDevices) {
    ListSoundDevices(std::cout);
    return 0;
  }

  std::error_code ec;
  std::filesystem::path folder = options.folder;
  if (folder.empty() && options.desktop) {
    folder = app::DesktopFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) return Fail("--desktop: neither XDG_DATA_HOME nor HOME is set");
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot make the folder '" + folder.string() + "': " + ec.message());
  }
  if (folder.empty()) folder = std::filesystem::current_path(ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    return Fail("no such folder '" + folder.string() + "'");
  }

  // One station to a folder: a second one would overwrite the first's settings and recording.
  // A folder that cannot take the lock file (read-only) is no reason to stop: said, and run on.
  FolderLock folderLock;
  {
    std::string error;
    const FolderLock::Answer answer = folderLock.Take(folder, error);
    if (answer == FolderLock::Answer::Held) return Fail(error);
    if (answer == FolderLock::Answer::NotLockable) std::cerr << "tarnwick: " << error << "\n";
  }

  if (!options.grabFolder.empty() && !std::filesystem::is_directory(options.grabFolder, ec)) {
    return Fail("--grab: no such folder '" + options.grabFolder + "'");
  }
  // Who and where for the captions and the page, the stack, and what proves the station to
  // the server it uploads to: from the settings file, read once here.
  std::vector<std::string> grabNotes;
  const app::GrabSettings grabSettings =
      app::ReadGrabSettings(folder, std::getenv("HOME") ? std::getenv("HOME") : "", grabNotes);
  for (const std::string& note : grabNotes) std::cerr << "tarnwick: " << note << "\n";
  if (options.grabUpload) {
    std::string error;
    if (!CheckUploadCredentials(*options.grabUpload, grabSettings.credentials, error)) {
      return Fail(error);
    }
  }

  // Qt, with no display to open, aborts the program: said plainly instead, before Qt is asked.
  // Without a window there is nothing to show, and no display is looked for.
  if (!options.headless) {
    const std::string noDisplay = app::NoDisplayReason(
        app::DisplayEnvironment{std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")},
        app::XServerAnswers);
    if (!noDisplay.empty()) {
      std::cerr << "tarnwick: " << noDisplay << "\n";
      return 1;
    }
  }

  // The page is served from a thread of its own, started before anything else so that a port
  // in use stops the station before it opens the sound card.
  PageServer pageServer;
  if (options.serve) {
    std::string error;
    if (!pageServer.Start(*options.serve, error)) return Fail(error);
    std::cerr << "tarnwick: the station's page is at " << pageServer.Url() << "\n";
  }

  // The sound card devices chosen and kept in the settings, unless the command line names
  // others for this run.
  SoundOptions soundOptions = options.sound;
  if (std::string error; !app::UseKeptSoundDevices(folder, soundOptions, error)) {
    std::cerr << "tarnwick: " << error << "\n";
  }
  SoundDevices sound = MakeSoundDevices(soundOptions);
  if (!sound.error.empty()) return Fail(sound.error);
  for (const std::string& note : sound.notes) std::cerr << "tarnwick: " << note << "\n";
  PosixSerialLines serialPort;
  HamlibLines rig;
  PttLines serial(serialPort, rig);
  // However the process ends, it does not leave the transmitter keyed. (A rig through Hamlib
  // cannot be unkeyed without waiting for it; the way out lets it go within its bound first.)
  deadline.SetLastAct([&serialPort] { serialPort.LowerLinesNow(); });
  SystemClock clock;
  KernelClockSync clockSync;
  QtWindowThread windowThread;

  app::StationRun run{options, folder,    grabSettings, pageServer, sound,      serial,
                      clock,   clockSync, windowThread, deadline,   exitSignals};
  const int exitCode =
      options.headless ? app::RunHeadless(argc, argv, run) : app::RunWithWindow(argc, argv, run);
  // Transmitted audio that never reached its file is a job that failed, not a mistake in the
  // command line.
  if (const std::string lost = sound.playback->LostAudio(); !lost.empty()) {
    std::cerr << "tarnwick: " << lost << "\n";
    return 1;
  }
  return exitCode;
}
