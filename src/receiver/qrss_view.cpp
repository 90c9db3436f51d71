// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/qrss_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "receiver/fft.h"

namespace tarnwick {

namespace {

constexpr double kHalfRate = kSampleRate / 2.0;
// The band's middle, 1480 points of the 8192-point transform at 5512.5/s: 370 whole turns a
// block, so the mixer starts each block where the last one ended.
constexpr int kCentrePoint = 1480;
constexpr double kCentreHz = kCentrePoint * kHalfRate / 8192.0;
// The lines from the middle: −160 .. 159.
constexpr int kFirstLineFromCentre = -kQrssLineCount / 2;
// The low-pass before dividing the rate by 16: flat over ±27 Hz, the band; at least 79 dB
// down from 317 Hz, whatever would fold onto the band at 344.5 samples a second.
constexpr double kCutHz = 172.0;
constexpr double kKaiserBeta = 7.9;

}  // namespace

double QrssLineHz(int line) {
  return kCentreHz + (kFirstLineFromCentre + line) * kQrssLineHz;
}

QrssView::QrssView() {
  for (int n = 0; n < kBlockLength / 2; ++n) {
    const double angle = 2.0 * std::numbers::pi * kCentrePoint * n / 8192.0;
    mixer_[static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(angle)),
                                           static_cast<float>(std::sin(angle))};
  }
  double sum = 0.0;
  std::array<double, kTaps> taps{};
  const double middle = (kTaps - 1) / 2.0;
  for (int j = 0; j < kTaps; ++j) {
    const double t = j - middle;
    const double sinc = t == 0.0 ? 2.0 * kCutHz / kHalfRate
                                 : std::sin(2.0 * std::numbers::pi * kCutHz * t / kHalfRate) /
                                       (std::numbers::pi * t);
    const double r = t / (middle + 1.0);
    const double kaiser = std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - r * r)) /
                          std::cyl_bessel_i(0.0, kKaiserBeta);
    taps[static_cast<std::size_t>(j)] = sinc * kaiser;
    sum += taps[static_cast<std::size_t>(j)];
  }
  for (int j = 0; j < kTaps; ++j) {
    taps_[static_cast<std::size_t>(j)] =
        static_cast<float>(taps[static_cast<std::size_t>(j)] / sum);
  }
  double windowSum = 0.0;
  for (int n = 0; n < kWindow; ++n) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (n + 0.5) / kWindow);
    window_[static_cast<std::size_t>(n)] = static_cast<float>(w);
    windowSum += w;
  }
  powerScale_ = static_cast<float>(2.0 / (windowSum * windowSum));
}

const std::array<float, kQrssLineCount>& QrssView::Analyse(const AudioBlock& block) {
  decimator_.Decimate(block, half_.data());
  constexpr int kKept = kTaps - 1;
  std::copy(baseband_.end() - kKept, baseband_.end(), baseband_.begin());
  for (int n = 0; n < kBlockLength / 2; ++n) {
    baseband_[static_cast<std::size_t>(kKept + n)] =
        half_[static_cast<std::size_t>(n)] * mixer_[static_cast<std::size_t>(n)];
  }
  std::copy(history_.begin() + kSamplesPerBlock, history_.end(), history_.begin());
  std::complex<float>* newest = history_.data() + kWindow - kSamplesPerBlock;
  for (int m = 0; m < kSamplesPerBlock; ++m) {
    // The newest input sample this output takes is the last of its 16.
    const std::complex<float>* last = baseband_.data() + kKept + kDecimation * m + kDecimation - 1;
    float re = 0.0f;
    float im = 0.0f;
    for (int j = 0; j < kTaps; ++j) {
      re += taps_[static_cast<std::size_t>(j)] * last[-j].real();
      im += taps_[static_cast<std::size_t>(j)] * last[-j].imag();
    }
    newest[m] = {re, im};
  }
  for (int n = 0; n < kWindow; ++n) {
    transform_[static_cast<std::size_t>(n)] =
        history_[static_cast<std::size_t>(n)] * window_[static_cast<std::size_t>(n)];
  }
  RunFft(transform_.data(), kWindow);
  // A tone δ over the centre, its image at minus its frequency mixed up by the centre, turns
  // at −δ; the positive exponent of RunFft puts it at point +δ: line j lines above the centre
  // at point j, below it at kWindow + j.
  for (int i = 0; i < kQrssLineCount; ++i) {
    const int j = kFirstLineFromCentre + i;
    const std::complex<float> x = transform_[static_cast<std::size_t>(j < 0 ? kWindow + j : j)];
    lines_[static_cast<std::size_t>(i)] = powerScale_ * (x.real() * x.real() + x.imag() * x.imag());
  }
  return lines_;
}

}  // namespace tarnwick
