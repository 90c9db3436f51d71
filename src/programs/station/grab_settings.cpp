// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/grab_settings.h"

#include <charconv>

#include "base/settings_file.h"

namespace tarnwick::app {

GrabSettings ReadGrabSettings(const std::filesystem::path& folder, const std::string& home,
                              std::vector<std::string>& notes) {
  GrabSettings grab;
  SettingsFile settings;
  std::string error;
  if (!ReadSettingsFile(folder / kSettingsFileName, settings, error)) {
    notes.push_back(error);
  }
  grab.who = DescriptionOf(settings);
  grab.credentials = UploadCredentialsOf(settings, home);
  if (const std::optional<std::string> stack = settings.Get(kGrabStackSetting)) {
    int periods = 0;
    const auto [end, ec] = std::from_chars(stack->data(), stack->data() + stack->size(), periods);
    if (ec != std::errc{} || end != stack->data() + stack->size() || periods < 1 ||
        periods > kMaxStackPeriods) {
      notes.push_back(std::string(kSettingsFileName) + ": " + kGrabStackSetting + " = " + *stack +
                      " is not a number of periods from 1 to " + std::to_string(kMaxStackPeriods) +
                      "; the stack holds " + std::to_string(grab.stackPeriods));
    } else {
      grab.stackPeriods = periods;
    }
  }
  return grab;
}

}  // namespace tarnwick::app
