// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/kept_sound_devices.h"

#include "base/settings_file.h"

namespace tarnwick::app {

bool UseKeptSoundDevices(const std::filesystem::path& folder, SoundOptions& options,
                         std::string& error) {
  SettingsFile settings;
  if (!ReadSettingsFile(folder / kSettingsFileName, settings, error)) return false;
  if (options.inputDevice.empty() && options.captureWav.empty() && options.captureRaw.empty()) {
    if (auto kept = settings.Get(kInputDeviceSetting); kept && !kept->empty()) {
      options.inputDevice = *kept;
      options.inputKept = true;
    }
  }
  if (options.outputDevice.empty() && options.playbackWav.empty()) {
    if (auto kept = settings.Get(kOutputDeviceSetting); kept && !kept->empty()) {
      options.outputDevice = *kept;
      options.outputKept = true;
    }
  }
  return true;
}

}  // namespace tarnwick::app
