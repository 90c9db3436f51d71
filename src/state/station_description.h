// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/settings_file.h"

namespace tarnwick {

// Who is listening and where, as the operator writes it in the settings file for the grabs'
// captions and the station's page; free text (UTF-8), each of at most a line:
//
//   locator = IO91WM
//   receiver = FT-817, 500 Hz filter
//   antenna = 40 m dipole at 10 m
struct StationDescription {
  std::string locator;
  std::string receiver;
  std::string antenna;
};

inline constexpr const char* kLocatorSetting = "locator";
inline constexpr const char* kReceiverSetting = "receiver";
inline constexpr const char* kAntennaSetting = "antenna";

// The description the settings hold; what they lack stays empty. A text longer than a caption
// can show is cut to kDescriptionMaxLength characters.
StationDescription DescriptionOf(const SettingsFile& settings);

inline constexpr std::size_t kDescriptionMaxLength = 60;

}  // namespace tarnwick
