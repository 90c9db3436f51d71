// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "publish/uploads/upload_credentials.h"
#include "state/station_description.h"

namespace tarnwick::app {

// What the settings file gives the grabs: who and where for the captions and the page, how
// many periods the stack holds (`grab-stack = 6`), and the uploads' credentials.
struct GrabSettings {
  StationDescription who;
  int stackPeriods = 6;
  UploadCredentials credentials;
};

inline constexpr const char* kGrabStackSetting = "grab-stack";
inline constexpr int kMaxStackPeriods = 144;  // a day of ten-minute periods

// Reads them from the settings file in `folder`; `home` for the known hosts' default. What
// cannot be read is told in `notes`, one line each, and left at its default.
GrabSettings ReadGrabSettings(const std::filesystem::path& folder, const std::string& home,
                              std::vector<std::string>& notes);

}  // namespace tarnwick::app
