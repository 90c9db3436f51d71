// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/half_band_decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick {

namespace {

constexpr double kKaiserBeta = 9.0;

double Kaiser(int distance, int reach) {
  const double r = static_cast<double>(distance) / reach;
  return std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - r * r)) /
         std::cyl_bessel_i(0.0, kKaiserBeta);
}

}  // namespace

HalfBandDecimator::HalfBandDecimator() {
  // sin(πj/2)/(πj) at odd j, windowed, then scaled so that the filter passes a steady level
  // unchanged: the odd taps of both sides together make one half, the centre the other.
  double sum = 0.0;
  std::array<double, kOddTaps> taps{};
  for (std::size_t t = 0; t < taps.size(); ++t) {
    const int j = 2 * static_cast<int>(t) + 1;
    const double sinc = std::sin(std::numbers::pi * j / 2.0) / (std::numbers::pi * j);
    taps[t] = sinc * Kaiser(j, kReach);
    sum += 2.0 * taps[t];
  }
  for (std::size_t t = 0; t < taps.size(); ++t) {
    oddTaps_[t] = static_cast<float>(taps[t] * 0.5 / sum);
  }
}

void HalfBandDecimator::Decimate(const AudioBlock& block, float* out) {
  constexpr int kHistory = 2 * kReach;
  std::copy(input_.end() - kHistory, input_.end(), input_.begin());
  for (int n = 0; n < kBlockLength; ++n) input_[kHistory + n] = static_cast<float>(block[n]);
  // Output m is centred on input sample 2m − kReach, which is input_[2m + kReach].
  const float* x = input_.data() + kReach;
  for (int m = 0; m < kOutputPerBlock; ++m) {
    const float* centre = x + 2 * m;
    float sum = 0.5f * centre[0];
    for (int t = 0; t < kOddTaps; ++t) {
      const int j = 2 * t + 1;
      sum += oddTaps_[t] * (centre[-j] + centre[j]);
    }
    out[m] = sum;
  }
}

}  // namespace tarnwick
