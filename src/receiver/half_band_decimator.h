// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "state/station_state.h"

namespace tarnwick {

// Halves the sample rate of the receiver's audio (11025 to 5512.5 samples per second) after a
// half-band low-pass, so that the noise and the signals between 2756 and 5512 Hz do not fold
// onto the band below. Taking every second sample without a filter, as the station's own
// analysis does, folds 4490..4543 Hz onto the Hell channels (969..1022 Hz) and doubles the
// noise there in white noise: a loss of nearly 3 dB for a weak signal.
//
// The filter is a Kaiser-windowed sinc (beta 9) reaching 11 samples either side; every other
// tap of a half-band filter is zero, so each output costs six products and the centre tap. It
// is flat to 0.001 dB over 0..1100 Hz and at least 89 dB down from 4400 Hz on, where the
// band's alias lies.
//
// All its memory is inside: nothing is allocated per block.
class HalfBandDecimator {
 public:
  static constexpr int kReach = 11;  // input samples the taps reach either side of the centre
  static constexpr int kOutputPerBlock = kBlockLength / 2;
  static constexpr int kOddTaps = (kReach + 1) / 2;

  HalfBandDecimator();

  // The 2048 samples of `block` at half the rate into `out`. Output m is centred on input
  // sample 2m − kReach of this block, so the filter reaches back into the previous block and
  // never ahead of this one: the view lags the audio by 11 samples (1 ms). The first block's
  // filter sees zeros before it.
  void Decimate(const AudioBlock& block, float* out);

  // The taps at distance 1, 3, ..., kReach (the centre tap is exactly one half).
  const std::array<float, kOddTaps>& OddTaps() const { return oddTaps_; }

 private:
  std::array<float, kOddTaps> oddTaps_{};
  // The last 2·kReach samples of the previous block, then this block.
  std::array<float, 2 * kReach + kBlockLength> input_{};
};

}  // namespace tarnwick
