// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>

#include "state/station_state.h"
#include "receiver/half_band_decimator.h"

namespace tarnwick {

// The Hell channels' band in lines four times closer than the deep view's, 0.168 Hz apart,
// for the waterfall of very slow signals (QRSS, DFCW), whose dots last seconds and whose
// tones lie fractions of a hertz apart. Lines that close need a window of seconds: each block
// the view transforms the last 16 blocks (5.9 s) under a Hann window, sliding by one block.
//
// Per block: the half-band low-pass and the halved rate of the deep view; the band (969 to
// 1023 Hz) moved down to 0 Hz around 995.9 Hz; a low-pass to ±27 Hz that lets nothing fold
// onto the band as the rate is divided by 16 (to 344.5 complex samples a second); the last
// 2048 of those under the window, transformed with the station's FFT and read at 320 lines
// from 969.0 to 1022.7 Hz. Every fourth line lies on a line of the deep view.
inline constexpr int kQrssLineCount = 320;
inline constexpr double kQrssLineHz = 11025.0 / 2.0 / 8192.0 / 4.0;
inline constexpr int kQrssWindowBlocks = 16;

// The audio frequency of line `line` (0 at 969.0 Hz).
double QrssLineHz(int line);

class QrssView {
 public:
  static constexpr int kDecimation = 16;  // from 5512.5 samples a second
  static constexpr int kSamplesPerBlock = kBlockLength / 2 / kDecimation;  // 128
  static constexpr int kWindow = kQrssWindowBlocks * kSamplesPerBlock;     // 2048
  static constexpr int kTaps = 96;

  QrssView();

  // One captured block through the view; returns this block's lines, the power at each in
  // squared sample units (a steady sine of amplitude A on a line reads A²/2). The first 15
  // blocks' windows still hold the silence before the first. Allocates nothing.
  const std::array<float, kQrssLineCount>& Analyse(const AudioBlock& block);

  const std::array<float, kQrssLineCount>& Lines() const { return lines_; }
  const std::array<float, kWindow>& Window() const { return window_; }

 private:
  HalfBandDecimator decimator_;
  std::array<float, kBlockLength / 2> half_{};  // this block at 5512.5 samples a second
  // e^(+2πi·995.9·n/5512.5) over one block: a whole number of turns, so the same every block.
  std::array<std::complex<float>, kBlockLength / 2> mixer_{};
  // The band at 0 Hz: the last kTaps − 1 samples of the block before, then this block's.
  std::array<std::complex<float>, kTaps - 1 + kBlockLength / 2> baseband_{};
  std::array<float, kTaps> taps_{};
  std::array<std::complex<float>, kWindow> history_{};  // oldest first
  std::array<float, kWindow> window_{};
  std::array<std::complex<float>, kWindow> transform_{};
  float powerScale_ = 0.0f;
  std::array<float, kQrssLineCount> lines_{};
};

}  // namespace tarnwick
