// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/input_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarnwick {

namespace {

// The power of the analysis taper, the sum of its squared entries: 2048 flat, and two
// raised-cosine halves of 1024 whose squares average 3/8.
constexpr double kTaperPower = 2048.0 + 2.0 * 1024.0 * 0.375;
// A row is the larger of two bins, and a bin of noise has an exponential power: the median of
// the larger of two independent ones is 1.2279 times their mean ((1 - e^-x)^2 = 1/2). The two
// bins of a row are a little alike under the taper, which brings the larger one nearer the
// mean: measured on white noise through the pass (2000 blocks at -70 to -12 dBFS), 1.190.
constexpr double kMedianRowOverMeanBin = 1.190;
// The rows' powers are of the transform divided by 2048 (FftScale) before squaring.
constexpr double kFftScale = 2048.0;
// A full-scale sine's power in 16-bit samples: 0 dBFS.
constexpr double kFullScalePower = 32767.0 * 32767.0 / 2.0;
// The smoothing of the median over the blocks: a sixteenth of each new block.
constexpr double kSmoothing = 1.0 / 16.0;

}  // namespace

double LowestNoiseDbfs(int sensitivity) {
  const int s = std::clamp(sensitivity, 1, 100);
  return kLowestNoiseDbfs - 20.0 * std::log10(s / 10.0);
}

double NoiseDbfsOfMedianRow(double medianRow) {
  if (!(medianRow > 0.0)) return kLevelFloorDbfs;
  const double binPower = medianRow / kMedianRowOverMeanBin;
  const double samplePower = binPower * kFftScale * kFftScale / kTaperPower;
  return std::max(kLevelFloorDbfs, 10.0 * std::log10(samplePower / kFullScalePower));
}

std::string LevelAdvice(const InputLevelReading& reading, int sensitivity) {
  char low[16];
  std::snprintf(low, sizeof low, "%.0f", LowestNoiseDbfs(sensitivity));
  const std::string range = std::string("the station wants the noise between ") + low + " and " +
                            std::to_string(static_cast<int>(kHighestNoiseDbfs)) +
                            " dBFS at Sensitivity " + std::to_string(sensitivity);
  switch (reading.word) {
    case InputLevelWord::Silent:
      return "Nothing comes in: is the receiver's audio connected?";
    case InputLevelWord::TooLow:
      return "Weak signals fall under the display's first grey: raise the receiver's audio "
             "(or the Sensitivity); " +
             range;
    case InputLevelWord::TooHigh:
      return "Peaks reach the sound card's limit, or would with any signal on this noise: lower "
             "the receiver's audio; " +
             range;
    default:
      return {};
  }
}

double MedianRow(const SpectrumRowArray& rows, SpectrumRowArray& scratch) {
  scratch = rows;
  const auto middle = scratch.begin() + kRowCount / 2;
  std::nth_element(scratch.begin(), middle, scratch.end());
  return *middle;
}

InputLevelReading JudgeLevel(double noiseDbfs, bool silent, bool clipped, int sensitivity) {
  InputLevelReading reading;
  reading.noiseDbfs = noiseDbfs;
  if (silent) {
    reading.word = InputLevelWord::Silent;
    reading.noiseDbfs = 0.0;
  } else if (clipped || noiseDbfs > kHighestNoiseDbfs) {
    reading.word = InputLevelWord::TooHigh;
  } else if (noiseDbfs < LowestNoiseDbfs(sensitivity)) {
    reading.word = InputLevelWord::TooLow;
  } else {
    reading.word = InputLevelWord::Good;
  }
  return reading;
}

void InputLevelMeter::Measure(const SpectrumRowArray& rows, bool overloaded) {
  sinceOverload_ = overloaded ? 0 : std::min(sinceOverload_ + 1, kOverloadMemoryBlocks);
  const bool sound = std::any_of(rows.begin(), rows.end(), [](float r) { return r > 0.0f; });
  sinceSound_ = sound ? 0 : std::min(sinceSound_ + 1, kSilentBlocks);
  const double median = MedianRow(rows, scratch_);
  // The first block shares the analysis window with the silence before it: its rows hold half
  // the noise. After it, the mean of the blocks so far until there are 16 of them, and then
  // each new block takes a sixteenth.
  ++blocks_;
  if (blocks_ == 1) return;
  const double weight = std::max(kSmoothing, 1.0 / (blocks_ - 1));
  smoothed_ += weight * (median - smoothed_);
}

void InputLevelMeter::Forget() {
  smoothed_ = 0.0;
  blocks_ = 0;
  sinceOverload_ = kOverloadMemoryBlocks;
  sinceSound_ = kSilentBlocks;
}

InputLevelReading InputLevelMeter::Reading(int sensitivity) const {
  if (blocks_ <= kSettlingBlocks) return {};
  return JudgeLevel(NoiseDbfsOfMedianRow(smoothed_), sinceSound_ >= kSilentBlocks,
                    sinceOverload_ < kOverloadMemoryBlocks, sensitivity);
}

}  // namespace tarnwick
