// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "state/input_level.h"

namespace tarnwick {

// What the station would say of a recording's level, as its lamp says it of its input.
struct WavLevelResult {
  bool ok = false;
  std::string error;  // one sentence when not ok
  // The noise of the whole recording (the median of its blocks' noise, the first block aside,
  // which shares the analysis window with the silence before it), and the word on it.
  InputLevelReading reading;
  std::int64_t blocks = 0;
  // Blocks whose samples reach the overload limit, and the loudest sample, in dB under full
  // scale (-infinity for silence).
  std::int64_t overloadedBlocks = 0;
  double peakDbfs = 0.0;
};

// The level of every whole block of `wav` (any recording, its channels mixed or channel
// `channel` alone) through the station's analysis, judged for Sensitivity `sensitivity`.
WavLevelResult MeasureWavLevel(const std::filesystem::path& wav, int sensitivity, int channel = 0);

}  // namespace tarnwick
