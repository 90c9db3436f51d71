// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/input_level.h"

#include <cmath>
#include <cstdio>

namespace tarnwick {

// Words the input's level as one line: an unknown level gives an empty string and a silent one a
// fixed phrase, both before noiseDbfs is used.
std::string LevelLine(const InputLevelReading& reading) {
  if (reading.word == InputLevelWord::Unknown) return {};
  if (reading.word == InputLevelWord::Silent) return "Input silent";
  char level[32];
  // "-0" is no level anybody reads.
  const double shown = std::round(reading.noiseDbfs) == 0.0 ? 0.0 : std::round(reading.noiseDbfs);
  // A noise of -0.4 rounds to -0.0, which equals 0.0 and so prints as "0".
  std::snprintf(level, sizeof level, "Noise %.0f dBFS: ", shown);
  switch (reading.word) {
    case InputLevelWord::TooLow:
      return std::string(level) + "too low for weak signals";
    case InputLevelWord::TooHigh:
      return std::string(level) + "too high, peaks clip";
    default:
      return std::string(level) + "good";
  }
}

}  // namespace tarnwick
