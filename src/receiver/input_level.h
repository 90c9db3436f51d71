// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/input_level.h"
#include "state/station_state.h"

namespace tarnwick {

// The input's level as the station's displays see it: the noise in the station's band, and
// whether it suits the Hell channels.
//
// The noise is measured in the spectrum rows of each block (657 to 1344 Hz): their median,
// which the few rows a signal fills hardly move, is the noise's power per row. It is told as
// the level of white noise over the whole audio band that shows so (the level `tarnwick-cli
// send --noise` makes), in dB under a full-scale sine. A receiver's noise cut at about 2.7 kHz
// reads about its own RMS: it is denser in the band by the band it lacks, and its lack above
// 2.7 kHz is also the half of the band the station's undecimated halving folds in.
//
// The station's target, measured with the reader of reader_bench (the SNR in 2500 Hz at which
// the ten channels at their start settings misread one character in ten, speed 1, 540
// characters, white noise): -20.8 dB with the noise at -35 to -15 dBFS, -19.3 dB at -40 (1.5 dB
// lost), -14.3 at -45, -8.8 at -50, +1.4 at -60: below about -37 dBFS weak signals fall under
// the display's first grey level and the page stays white. The loss follows the display's
// gain, so with the Sensitivity at S the lowest level is 20 log10(S / 10) dB lower. Above
// about -11 dBFS the noise's own peaks reach the 16-bit limit (the overload lamp lights about
// three times a minute at -10 dBFS), and any signal on top clips sooner: the station asks for
// the noise to stay under -15 dBFS, as the overload lamp says of the peaks themselves.
inline constexpr double kLowestNoiseDbfs = -37.0;   // at the start Sensitivity, 10
inline constexpr double kHighestNoiseDbfs = -15.0;  // whatever the Sensitivity

// The lowest noise level for weak signals to show at Sensitivity `sensitivity` (1..100).
double LowestNoiseDbfs(int sensitivity);

// The lowest noise level told: under it (a tone with no noise, as `send` makes it without
// --noise) the noise is said to be at it.
inline constexpr double kLevelFloorDbfs = -120.0;

// The noise level, in dBFS as above, of spectrum rows whose median is `medianRow`, at least
// kLevelFloorDbfs.
double NoiseDbfsOfMedianRow(double medianRow);

// The median of one block's spectrum rows, using `scratch` for the sort (no allocation).
double MedianRow(const SpectrumRowArray& rows, SpectrumRowArray& scratch);

// The word on a noise level at Sensitivity `sensitivity`, where `silent` tells that nothing at
// all came in (every row 0) and `clipped` that peaks reached the overload limit of late.
InputLevelReading JudgeLevel(double noiseDbfs, bool silent, bool clipped, int sensitivity);

// What to do about it, for a tooltip: empty while the level is good or not yet known.
std::string LevelAdvice(const InputLevelReading& reading, int sensitivity);

// The meter, fed every analysed block on the window's thread; it allocates nothing per block.
class InputLevelMeter {
 public:
  // Blocks measured before the level is told (3 s, after the first, which shares the analysis
  // window with the silence before it), and the blocks an overload is remembered for (32,
  // 12 s), so that peaks that clip now and then are said while they go on.
  static constexpr int kSettlingBlocks = 8;
  static constexpr int kOverloadMemoryBlocks = 32;
  // Blocks with every row 0 after which the input is silent (a filled gap, a cable out).
  static constexpr int kSilentBlocks = 8;

  // One block's spectrum rows, and whether its samples reached the overload limit.
  void Measure(const SpectrumRowArray& rows, bool overloaded);
  // Back to not known (the input changed: a capture started afresh).
  void Forget();
  // The level and the word on it for the display at Sensitivity `sensitivity`.
  InputLevelReading Reading(int sensitivity) const;

 private:
  SpectrumRowArray scratch_{};
  double smoothed_ = 0.0;           // the median row power, smoothed over about 16 blocks (6 s)
  int sinceSound_ = kSilentBlocks;  // blocks since one whose rows were not all 0
  std::int64_t blocks_ = 0;
  int sinceOverload_ = kOverloadMemoryBlocks;
};

}  // namespace tarnwick
