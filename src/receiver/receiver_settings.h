// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "base/rgb.h"
#include "state/station_state.h"

namespace tarnwick {

// The fixed numbers of the receiver and the tables built from them, shared by the live
// station and the command-line tool so that both start from the same values.

// Decimated samples per block: the older and the newer half of the analysis window.
inline constexpr int kHalfWindow = kBlockLength / 2;

// The shading sliders: Sensitivity (TrackBar1) and Threshold (TrackBar3), ranges and start.
inline constexpr int kMinSensitivity = 1;
inline constexpr int kMaxSensitivity = 100;
inline constexpr int kStartSensitivity = 10;
inline constexpr int kMinThreshold = 0;
inline constexpr int kMaxThreshold = 100;
inline constexpr int kStartThreshold = 0;

// The analysis: the decimated window's half length and the bins its rows span (bin b lies at
// b × 11025 / (4 × HalfWindowLength) Hz, about 1.3458 Hz apart).
inline constexpr int kAnalysisHalfWindowLength = 2048;
inline constexpr int kAnalysisFirstBin = 489;
inline constexpr int kAnalysisLastBin = 1000;

// HalfWindowLength 2048, FftScale 2048.0, FirstBin 489, LastBin 1000.
void ApplyAnalysisConstants(StationState& state);

// The taper over the 4096 decimated samples: a 2048-point raised cosine split in two, its
// rising half on entries 1..1023, flat 1.0 on 1024..3071, its falling half on 3072..4095.
// Entry 0 continues the rising curve one step before its zero (about 0.0000024).
void FillAnalysisTaper(std::array<float, kBlockLength>& window);

// Entry l is the grey of level l: 0 black, 255 white.
void FillGreyLevels(std::array<Rgb, 256>& palette);

// The display gain of a Sensitivity slider position (1..100): position squared times 0.00005,
// in single precision (0.0049999999 at the start position 10).
float GainOfSensitivity(int position);

// The frequencies in whole hertz at the two ends of the spectrum strip: bin FirstBin at the
// top ("658") and bin LastBin + 1 at the bottom ("1347"), put right for the sound card's clock
// (SoundClockPpm) where it is set.
struct StripEdgeFrequencies {
  unsigned top = 0;
  unsigned bottom = 0;
};
StripEdgeFrequencies StripEdgesOf(const StationState& state);

}  // namespace tarnwick
