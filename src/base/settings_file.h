// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The station's settings beyond the callsign and the port word of QUAMBIX.INI (the sound
// devices, the PTT through a rig, the armed schedule, ...), kept beside it in a text file an
// operator can read and edit:
//
//   # comments and blank lines are kept as they stand
//   input-device = USB Audio CODEC
//   ptt = rigctld:localhost:4532
//
// One setting a line, its key and its value separated by the first '='; white space around
// both is not part of them. A value runs to the end of its line, so it may hold '=', '#' and
// spaces; it may not hold a line break. Keys are kept in the order the file has them, and a
// setting changed by the station is changed in its own line, so the operator's layout and
// comments survive every save.
inline constexpr const char* kSettingsFileName = "tarnwick.conf";

// The settings file's keys for the sound card devices the operator chose.
inline constexpr const char* kInputDeviceSetting = "input-device";
inline constexpr const char* kOutputDeviceSetting = "output-device";

class SettingsFile {
 public:
  // Reads a settings text. A line that is neither a setting, a comment nor blank is kept as
  // it stands and named in Problems().
  static SettingsFile Parse(std::string_view text);

  // The value of the last line of `key` (a later line overrides an earlier one, as in a shell
  // profile), or nothing when the file has none.
  std::optional<std::string> Get(std::string_view key) const;
  // Sets `key` to `value` in its last line, or appends a line. A line break in the value is
  // refused (false): it would split the setting.
  bool Set(std::string_view key, std::string_view value);
  // Removes every line of `key`.
  void Remove(std::string_view key);

  std::string Text() const;
  // One line per unreadable line of the text: "line N: ...".
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Line {
    std::string text;  // the line as it stands in the file
    std::string key;   // empty for a comment, a blank or an unreadable line
  };
  std::vector<Line> lines_;
  std::vector<std::string> problems_;
};

// Reads the settings file. A missing file is an empty one (true). False, with `error` one
// line naming the file and the cause, when it exists but cannot be read or is not a regular
// file once links are followed (a FIFO would hold up the station, a device flood it).
bool ReadSettingsFile(const std::filesystem::path& path, SettingsFile& settings,
                      std::string& error);

// Writes the settings under a temporary name beside the file and renames it into place, so a
// crash or a full disk leaves the old file or the whole new one. A name that is not a regular
// file once links are followed is refused, never written into. False, with `error` one line,
// when it cannot be written.
bool WriteSettingsFile(const std::filesystem::path& path, const SettingsFile& settings,
                       std::string& error);

}  // namespace tarnwick
