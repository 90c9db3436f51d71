// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "publish/pictures/png_file.h"

namespace tarnwick::cli {

// What the commands that paint a picture share: their settings and their PNG output.

// A whole decimal number within [low, high], nothing else.
bool ParseSetting(std::string_view text, int low, int high, int& value);

// --sensitivity P or --threshold T at argv[i], the two sliders that shade a picture: 1 when it
// was one of them (its value taken into `sensitivity` or `threshold`, `i` moved past it), 0
// when argv[i] is neither, -1 with `error` set when the value is missing or out of range.
int TakeShadingOption(int argc, char** argv, int& i, int& sensitivity, int& threshold,
                      std::string& error);

// --channel N at argv[i], the channel of a recording heard alone (1 and up; 0, all channels
// mixed, when not given): as TakeShadingOption.
int TakeChannelOption(int argc, char** argv, int& i, int& channel, std::string& error);

}  // namespace tarnwick::cli
