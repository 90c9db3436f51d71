// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/noise_floor_contrast.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

double Db(double power) {
  return 10.0 * std::log10(power);
}

}  // namespace

ContrastSettings DeepViewContrast() {
  return ContrastSettings{};
}

double MeanOverQuartileDb(double looks) {
  // One look: an exponential power, whose lower quartile is −ln(3/4) of its mean.
  if (!(looks > 1.0)) return -Db(-std::log(0.75));
  // The mean of n looks is gamma-distributed; Wilson and Hilferty's cube-root normal
  // approximation of its quantile is within 0.1 dB here.
  constexpr double kLowerQuartileZ = -0.6744897501960817;
  const double a = 1.0 / (9.0 * looks);
  const double root = 1.0 - a + kLowerQuartileZ * std::sqrt(a);
  return -Db(root * root * root);
}

NoiseFloorContrast::NoiseFloorContrast(ContrastSettings settings) : settings_(settings) {}

double NoiseFloorContrast::QuartileOf(std::span<float> values) {
  const auto quarter = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 4);
  std::nth_element(values.begin(), quarter, values.end());
  return *quarter;
}

void NoiseFloorContrast::Measure(std::span<const float> values) {
  const std::size_t count = std::min(values.size(), scratch_.size());
  if (count == 0) return;
  std::copy_n(values.begin(), count, scratch_.begin());
  const std::span<float> taken(scratch_.data(), count);
  // NaN would poison the order; it counts as silence.
  for (float& v : taken) {
    if (!(v > kQuietestFloor)) v = kQuietestFloor;
  }
  const float largest = *std::max_element(taken.begin(), taken.end());
  const double quartileDb = Db(QuartileOf(taken));
  const double largestDb = Db(largest);
  if (!measured_) {
    floorDb_ = quartileDb;
    peakDb_ = largestDb;
    measured_ = true;
    return;
  }
  floorDb_ += (quartileDb - floorDb_) / std::max(settings_.smoothingBlocks, 1);
  peakDb_ = std::max(largestDb, peakDb_ - settings_.peakFallDbPerBlock);
}

void NoiseFloorContrast::MeasureAll(std::span<const float> values, std::span<float> scratch) {
  const std::size_t count = std::min(values.size(), scratch.size());
  if (count == 0) return;
  const std::span<float> taken(scratch.data(), count);
  std::copy_n(values.begin(), count, taken.begin());
  for (float& v : taken) {
    if (!(v > kQuietestFloor)) v = kQuietestFloor;
  }
  peakDb_ = Db(*std::max_element(taken.begin(), taken.end()));
  floorDb_ = Db(QuartileOf(taken));
  measured_ = true;
}

double NoiseFloorContrast::BlackDb() const {
  return std::max(WhiteDb() + settings_.spanDb, peakDb_ - settings_.peakHeadroomDb);
}

std::uint8_t NoiseFloorContrast::Level(float value) const {
  if (!measured_ || !(value > kQuietestFloor)) return 255;
  const double white = WhiteDb();
  const double darkness = (Db(value) - white) / (BlackDb() - white);
  // Clamped before the conversion, which then truncates toward zero as every shade does.
  int index = 0;
  if (darkness >= 1.0) {
    index = 255;
  } else if (darkness > 0.0) {
    index = static_cast<int>(255.0 * darkness);
  }
  return static_cast<std::uint8_t>(255 - index);
}

}  // namespace tarnwick
