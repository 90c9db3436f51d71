// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/air_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "transmitter/block_synthesis.h"

namespace tarnwick {

namespace {

constexpr double kFullScale = 32767.0;

double Amplitude(double db) {
  return std::pow(10.0, db / 20.0);
}

}  // namespace

AirPath::AirPath(double levelDb, double noiseDb, std::uint32_t seed)
    : gain_(kFullScale * Amplitude(levelDb) / kToneAmplitude),
      noiseRms_(kFullScale / std::numbers::sqrt2 * Amplitude(noiseDb)),
      random_(seed) {}

double AirPath::Gaussian() {
  // Box and Muller's pair from two uniform numbers; the generator's own words are used, not a
  // library distribution, so that the same seed gives the same noise on every system.
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  const double u1 = (static_cast<double>(random_()) + 0.5) / 4294967296.0;
  const double u2 = static_cast<double>(random_()) / 4294967296.0;
  const double radius = std::sqrt(-2.0 * std::log(u1));
  const double angle = 2.0 * std::numbers::pi * u2;
  spare_ = radius * std::sin(angle);
  haveSpare_ = true;
  return radius * std::cos(angle);
}

void AirPath::Apply(AudioBlock& block) {
  for (std::int16_t& sample : block) {
    const double value = static_cast<double>(sample) * gain_ + noiseRms_ * Gaussian();
    sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
  }
}

}  // namespace tarnwick
