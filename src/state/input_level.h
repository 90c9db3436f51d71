// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tarnwick {

// What the station says of its input's level (the meter and its measured targets are in
// receiver/input_level.h): not yet known, nothing coming in, too low for the displays to show
// weak signals, good, or so high that peaks clip.
enum class InputLevelWord { Unknown, Silent, TooLow, Good, TooHigh };

// The noise in the station's band, in dB under a full-scale sine, and the word on it.
struct InputLevelReading {
  InputLevelWord word = InputLevelWord::Unknown;
  double noiseDbfs = 0.0;  // meaningful once the word is known and not Silent
  friend bool operator==(const InputLevelReading&, const InputLevelReading&) = default;
};

// As the window, the page and the command-line tool say it: "Noise -38 dBFS: good", "Noise
// -52 dBFS: too low for weak signals", "Noise -12 dBFS: too high, peaks clip", "Input silent",
// or "" while the level is not yet known. Whole decibels.
std::string LevelLine(const InputLevelReading& reading);

}  // namespace tarnwick
