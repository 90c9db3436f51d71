// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/rgb.h"

namespace tarnwick {

// A grey scale that finds the signal by itself: white where the noise is, black where a signal
// stands well clear of it, at whatever level the receiver delivers. It measures the noise floor
// as the lower quartile of the values it is shown, which signals in up to three quarters of
// the lines do not move, and works in decibels over that floor, so a receiver's audio 35 dB
// louder or quieter paints the same picture.
//
// Black sits `spanDb` over white, or `peakHeadroomDb` under the strongest value seen lately if
// that is higher: a strong signal then spans the whole scale instead of turning everything
// near it black, and its keyed and blank pixels stay apart. The strongest value decays by
// `peakFallDbPerBlock`, so the scale comes back to the weak signals about a minute after a
// strong one has gone.
struct ContrastSettings {
  // From the lower quartile to the top of white: the mean of the noise in what is shown. A
  // line of a transform in Gaussian noise has an exponential power, whose mean lies 5.4 dB
  // over its lower quartile; the largest of several such lines, or the mean of several blocks,
  // lie closer (see MeanOverQuartileDb).
  double whiteOverQuartileDb = 5.4;
  // From white to black at the least. 10 dB: in the deep view the keyed pixels of a signal
  // at −22 dB SNR in 2500 Hz average grey 80 against 235 for the noise, and noise alone
  // reaches black in one pixel in 30000.
  double spanDb = 10.0;
  // Blocks over which the floor follows a change of the noise: the lower quartile of each
  // block, in dB, is smoothed by a first-order filter of this time constant (16 blocks, 6 s).
  int smoothingBlocks = 16;
  // Under the strongest value: the peaks of noise and of a weak signal stay below white plus
  // the span, so only a strong signal widens the scale.
  double peakHeadroomDb = 6.0;
  double peakFallDbPerBlock = 0.05;
};

// The settings of the deep view's lines: single lines of a transform, one block each.
ContrastSettings DeepViewContrast();

// The mean of the noise over its lower quartile, in dB, for the mean of `looks` independent
// exponential powers (a gamma distribution; looks 1 is a single line, 5.4 dB; the more looks,
// the nearer to 0 dB). Looks need not be whole: averaged blocks whose windows overlap count
// for less than one each.
double MeanOverQuartileDb(double looks);

class NoiseFloorContrast {
 public:
  // The most values one block can give to Measure.
  static constexpr int kMaxValues = 1024;
  // Values at or below this count as silence: the floor never goes below it, so a silent
  // input paints white rather than amplifying rounding into a picture. In squared sample
  // units it lies well below the rounding noise of 16-bit samples.
  static constexpr float kQuietestFloor = 1e-6f;

  explicit NoiseFloorContrast(ContrastSettings settings = {});

  // Measures this block's values (at most kMaxValues; the rest are not looked at): the lower
  // quartile moves the floor, the largest the peak. The first measurement sets the floor
  // outright. Allocates nothing.
  void Measure(std::span<const float> values);

  // Sets the scale from all of `values` at once, as for a picture painted in one go: the
  // floor their lower quartile, the peak their largest. `scratch` must hold as many values.
  void MeasureAll(std::span<const float> values, std::span<float> scratch);

  // The grey level of a value on the scale measured so far: 255 white, 0 black. Before any
  // measurement, and for zero, negative or NaN values, white.
  std::uint8_t Level(float value) const;
  Rgb Shade(float value) const {
    const std::uint8_t l = Level(value);
    return Rgb{l, l, l};
  }

  bool Measured() const { return measured_; }
  double FloorDb() const { return floorDb_; }  // the lower quartile, smoothed
  double WhiteDb() const { return floorDb_ + settings_.whiteOverQuartileDb; }
  double BlackDb() const;

 private:
  static double QuartileOf(std::span<float> values);

  ContrastSettings settings_;
  bool measured_ = false;
  double floorDb_ = 0.0;
  double peakDb_ = 0.0;
  std::array<float, kMaxValues> scratch_{};
};

}  // namespace tarnwick
