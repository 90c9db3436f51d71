// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/setup/sound_setup.h"
#include "publish/page/serve_address.h"
#include "publish/uploads/upload_target.h"

namespace tarnwick::app {

// What the station's command line asks for.
struct StationOptions {
  SoundOptions sound;
  std::string folder;  // where QUAMBIX.INI and store.dat live; empty for the working directory
  // The window's zoom, from kMinScale to kMaxScale; none to fit the layout to the window.
  std::optional<double> scale;
  // Where the Hell display and the waterfall of its band are saved as PNG files, and how often,
  // in minutes; empty for no grabs. Grabs older than grabKeepDays are removed (0 keeps all).
  std::string grabFolder;
  double grabEveryMinutes = 10.0;
  double grabKeepDays = 0.0;
  // The grabs' waterfall in the QRSS view's lines, 0.17 Hz apart, instead of the deep view's
  // 0.67 Hz: for QRSS and DFCW signals a few tenths of a hertz wide.
  bool grabQrss = false;
  // After each grab: its pictures sent to the folder of a server (the latest names, and the
  // time-named ones too with grabUploadAll), and a command run with the new files' paths after
  // its words; none without.
  std::optional<UploadTarget> grabUpload;
  bool grabUploadAll = false;
  std::vector<std::string> grabCommand;
  // Where the station's read-only page is served; none for no page.
  std::optional<ServeAddress> serve;
  // The PTT for this run, as the station names it (keying/ptt_choice.h); none to use the
  // settings.
  std::optional<std::string> ptt;
  // The callsign for this run, instead of the one QUAMBIX.INI holds; none to use the file's.
  std::optional<std::string> callsign;
  // No window and no display: the whole station, its messages on stderr.
  bool headless = false;
  // A recording started at start-up, as the Record button starts one.
  bool record = false;
  bool listDevices = false;
  bool help = false;
  bool version = false;
  // Started from the desktop menu: the files live in the per-user data folder (DesktopFolder)
  // unless --folder names another.
  bool desktop = false;
};

inline constexpr double kMinScale = 0.5;
inline constexpr double kMaxScale = 8.0;

struct ParsedOptions {
  StationOptions options;
  std::string error;  // empty when the command line was understood
};

// Reads the arguments after the program's name.
ParsedOptions ParseStationOptions(int argc, const char* const* argv);

// The per-user data folder of a station started from the desktop menu: $XDG_DATA_HOME/tarnwick,
// or ~/.local/share/tarnwick when XDG_DATA_HOME is unset or not an absolute path. Empty when
// neither gives an absolute path.
std::filesystem::path DesktopFolder(const char* xdgDataHome, const char* home);

// The --help text.
extern const char* const kStationUsage;

}  // namespace tarnwick::app
