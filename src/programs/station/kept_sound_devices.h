// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include "audio/setup/sound_setup.h"

namespace tarnwick::app {

// The sound card devices kept in the settings file of `folder`, for what the command line
// leaves open: --input-device, --capture-wav or --capture-raw decides the input for this run,
// whatever the file says, and the same for the output. A device taken from the file is marked
// as kept, so that one missing (a USB card not plugged in) is warned of instead of stopping
// the start.
// False, with `error` one line, when the file exists but cannot be read; the options are then
// left as they are.
bool UseKeptSoundDevices(const std::filesystem::path& folder, SoundOptions& options,
                         std::string& error);

}  // namespace tarnwick::app
