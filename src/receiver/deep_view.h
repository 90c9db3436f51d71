// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>

#include "state/station_state.h"
#include "receiver/half_band_decimator.h"

namespace tarnwick {

// The deep view: the band of the ten Hell channels (969 to 1022 Hz) in 80 lines 0.67 Hz apart,
// for signals too weak for the channels. It is fed the same captured blocks as the station's
// own analysis and leaves that analysis, its rows, its recording and its pictures alone.
//
// Per block: a half-band low-pass before halving the rate (nothing from 2.7..5.5 kHz folds
// onto the band: 2.9 dB better than the unfiltered decimation in white noise); the last two
// blocks (0.743 s) under the station's own two-block taper, whose rise, flat top and fall have
// the envelope of the two elements of one font pixel, so one window holds the whole energy of
// a pixel; then that window zero-padded to 8192 points (one real transform, computed as a
// 4096-point complex one), read at the 80 lines from 969.0 to 1022.2 Hz. A line is a quarter
// of a channel's width: a keyed run's energy sits in one line instead of being the largest of
// four noisy bins, and a tone halfway between two lines, 0.34 Hz from each, loses 0.54 dB
// where a tone between two channels lost up to 1.35 dB.
//
// The window slides by one block per pass, as the station's does; a line's value for a block
// is the power of the window that ends with that block.

inline constexpr int kDeepLineCount = 80;
// Line i is point kDeepFirstPoint + i of the 8192-point transform of the 5512.5/s samples.
inline constexpr int kDeepFirstPoint = 1440;
inline constexpr int kDeepTransformLength = 8192;
// Hertz between lines: 11025 / 2 / 8192, half a bin of the station's analysis.
inline constexpr double kDeepLineHz = 11025.0 / 2.0 / kDeepTransformLength;

using DeepLines = std::array<float, kDeepLineCount>;

// The audio frequency of line `line` (0 at 969.0 Hz, 79 at 1022.2 Hz).
double DeepLineHz(int line);

// The line nearest to `audioHz`, held to 0..79.
int NearestDeepLine(double audioHz);

class DeepView {
 public:
  DeepView();

  // One captured block through the view; returns this block's lines. Allocates nothing.
  // Each line is the power of the window at its frequency in squared sample units: a steady
  // sine of amplitude A on a line reads A²/2, its mean square.
  const DeepLines& Analyse(const AudioBlock& block);

  // The lines of the last block analysed (all zero before the first).
  const DeepLines& Lines() const { return lines_; }

 private:
  HalfBandDecimator decimator_;
  std::array<float, kBlockLength> samples_{};  // decimated: older block, newer block
  std::array<float, kBlockLength> taper_{};
  // The window's even samples as real parts and odd ones as imaginary parts, then zeros: the
  // 8192 real points as 4096 complex ones.
  std::array<std::complex<float>, kBlockLength> packed_{};
  // e^(+2πi·k/8192) of each line's point k, which joins the even and the odd half.
  std::array<std::complex<float>, kDeepLineCount> joins_{};
  float powerScale_ = 0.0f;
  DeepLines lines_{};
};

}  // namespace tarnwick
