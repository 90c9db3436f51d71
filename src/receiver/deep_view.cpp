// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/deep_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "receiver/fft.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {

double DeepLineHz(int line) {
  return (kDeepFirstPoint + line) * kDeepLineHz;
}

int NearestDeepLine(double audioHz) {
  const double line = std::round(audioHz / kDeepLineHz) - kDeepFirstPoint;
  return static_cast<int>(std::clamp(line, 0.0, static_cast<double>(kDeepLineCount - 1)));
}

DeepView::DeepView() {
  FillAnalysisTaper(taper_);
  double sum = 0.0;
  for (float w : taper_) sum += w;
  // A sine of amplitude A gives A/2 · Σw at its line: scaled so that it reads A²/2.
  powerScale_ = static_cast<float>(2.0 / (sum * sum));
  for (int i = 0; i < kDeepLineCount; ++i) {
    const double angle = 2.0 * std::numbers::pi * (kDeepFirstPoint + i) / kDeepTransformLength;
    joins_[i] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  }
}

const DeepLines& DeepView::Analyse(const AudioBlock& block) {
  constexpr int kHalf = HalfBandDecimator::kOutputPerBlock;
  std::copy(samples_.begin() + kHalf, samples_.end(), samples_.begin());
  decimator_.Decimate(block, samples_.data() + kHalf);

  auto* packed = reinterpret_cast<float*>(packed_.data());
  for (int n = 0; n < kBlockLength; ++n) packed[n] = samples_[n] * taper_[n];
  std::fill(packed + kBlockLength, packed + 2 * kBlockLength, 0.0f);
  RunFft(packed_.data(), kBlockLength);

  // With z = even + i·odd and Z its transform (the positive exponent, as RunFft has it), the
  // even samples' transform is (Z[k] + conj Z[N−k]) / 2 and the odd ones' (Z[k] − conj
  // Z[N−k]) / 2i; the 8192-point transform is the even one plus e^(2πik/8192) times the odd.
  for (int i = 0; i < kDeepLineCount; ++i) {
    const int k = kDeepFirstPoint + i;
    const std::complex<float> z = packed_[k];
    const std::complex<float> mirror = std::conj(packed_[kBlockLength - k]);
    const std::complex<float> even = 0.5f * (z + mirror);
    const std::complex<float> difference = z - mirror;
    const std::complex<float> odd{0.5f * difference.imag(), -0.5f * difference.real()};
    const std::complex<float> x = even + joins_[i] * odd;
    lines_[i] = powerScale_ * (x.real() * x.real() + x.imag() * x.imag());
  }
  return lines_;
}

}  // namespace tarnwick
