// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/noise_floor_contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {
namespace {

// With every line equal, the lower quartile is that same value, so the floor a test expects is
// exact; Flat(1.0f) stands for 0 dB.
std::vector<float> Flat(float value, int count = 80) {
  return std::vector<float>(static_cast<std::size_t>(count), value);
}

// A power ratio, hence the division by 10: 20 dB gives 100.
float FromDb(double db) {
  return static_cast<float>(std::pow(10.0, db / 10.0));
}

TEST(NoiseFloorContrastTest, PaintsWhiteUntilMeasuredAndForValuesThatAreNoPower) {
  NoiseFloorContrast contrast;
  EXPECT_EQ(contrast.Level(1e9f), 255) << "nothing measured yet";
  contrast.Measure(Flat(1.0f));
  // 1e-9 is a valid power but lies at −90 dB, far under white. NaN has to be caught as well, since
  // it fails every ordered comparison.
  for (float v : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 1e-9f}) {
    EXPECT_EQ(contrast.Level(v), 255) << v;
  }
  EXPECT_EQ(contrast.Level(std::numeric_limits<float>::infinity()), 0);
}

TEST(NoiseFloorContrastTest, WhiteEndsAtTheNoiseMeanAndBlackLiesTheSpanAbove) {
  NoiseFloorContrast contrast;  // the deep view's: white at the mean of single lines, span 10 dB
  contrast.Measure(Flat(2.0f));
  EXPECT_DOUBLE_EQ(contrast.FloorDb(), 10.0 * std::log10(2.0));
  const double white = contrast.WhiteDb();
  EXPECT_NEAR(white - contrast.FloorDb(), 5.41, 0.01);
  EXPECT_EQ(contrast.Level(FromDb(white - 0.1)), 255);
  EXPECT_EQ(contrast.Level(FromDb(white + 5.0)), 128);  // 255 − trunc(127.5)
  EXPECT_EQ(contrast.Level(FromDb(white + 9.9)), 3);    // 255 − trunc(252.45)
  EXPECT_EQ(contrast.Level(FromDb(white + 10.1)), 0);
}

TEST(NoiseFloorContrastTest, TheSamePictureAtAnyInputLevel) {
  // The same values 35 dB apart (a receiver's audio turned up): the same shades.
  std::vector<float> quiet;
  // 37 shares no factor with 80, so the products modulo 80 take each of 0 to 79 once: the values
  // are 0.01 to 0.80 in shuffled order (0.01, 0.38, 0.75, 0.32 and so on).
  for (int i = 0; i < 80; ++i) quiet.push_back(0.01f * static_cast<float>(1 + (i * 37) % 80));
  std::vector<float> loud = quiet;
  for (float& v : loud) v *= FromDb(35.0);
  NoiseFloorContrast a;
  NoiseFloorContrast b;
  a.Measure(quiet);
  b.Measure(loud);
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    // One grey step is allowed because the scaled floats round differently and the shade is
    // truncated.
    EXPECT_NEAR(a.Level(quiet[i]), b.Level(loud[i]), 1) << i;
  }
}

TEST(NoiseFloorContrastTest, SignalsInUpToThreeQuartersOfTheLinesLeaveTheFloorAlone) {
  for (int strong : {1, 20, 59}) {
    std::vector<float> values = Flat(1.0f);
    // The strong lines are spread evenly over the 80. At 59 of them 21 lines still hold 1.0, just
    // enough to keep the lower quartile on the noise.
    for (int i = 0; i < strong; ++i) values[static_cast<std::size_t>(i * 80 / strong)] = 1e6f;
    NoiseFloorContrast contrast;
    contrast.Measure(values);
    EXPECT_DOUBLE_EQ(contrast.FloorDb(), 0.0) << strong << " strong lines";
  }
  std::vector<float> mostly = Flat(1e6f);
  // Only 19 lines of noise remain, fewer than a quarter of 80, so the quartile falls on a strong
  // line.
  for (int i = 0; i < 19; ++i) mostly[static_cast<std::size_t>(4 * i)] = 1.0f;
  NoiseFloorContrast contrast;
  contrast.Measure(mostly);
  EXPECT_DOUBLE_EQ(contrast.FloorDb(), 60.0) << "with 61 of 80 lines strong the floor moves";
}

TEST(NoiseFloorContrastTest, TheFloorFollowsAChangeOfTheNoiseOverItsTimeConstant) {
  NoiseFloorContrast contrast;
  // The first measurement sets the floor outright, here to 0 dB; only later ones are smoothed.
  contrast.Measure(Flat(1.0f));
  contrast.Measure(Flat(100.0f));  // 20 dB up: the floor moves a sixteenth of the way
  // The smoothing works on decibels: 20 / 16 is 1.25 dB, while averaging the powers would give
  // about 8.6 dB.
  EXPECT_DOUBLE_EQ(contrast.FloorDb(), 20.0 / 16);
  // Fifteen more make sixteen steps in all, each leaving 15/16 of the gap, so the floor stands
  // near 12.9 dB.
  for (int b = 1; b < 16; ++b) contrast.Measure(Flat(100.0f));
  EXPECT_NEAR(contrast.FloorDb(), 20.0 * (1.0 - std::pow(15.0 / 16, 16)), 1e-9);
  for (int b = 0; b < 200; ++b) contrast.Measure(Flat(100.0f));
  EXPECT_NEAR(contrast.FloorDb(), 20.0, 0.01);
}

TEST(NoiseFloorContrastTest, AStrongSignalWidensTheScaleThenLetsItGoSlowly) {
  NoiseFloorContrast contrast;
  std::vector<float> values = Flat(1.0f);
  contrast.Measure(values);
  const double white = contrast.WhiteDb();
  EXPECT_DOUBLE_EQ(contrast.BlackDb(), white + 10.0);
  // One line in 80 cannot move the quartile, so white stays at 5.41 dB throughout this test and
  // only black can change.
  values[40] = FromDb(12.0);  // a weak signal's peak: below white plus the span plus headroom
  contrast.Measure(values);
  EXPECT_DOUBLE_EQ(contrast.BlackDb(), white + 10.0);
  values[40] = FromDb(50.0);
  // Black rises in a single block, to 50 − 6 = 44 dB, but falls only gradually.
  contrast.Measure(values);
  EXPECT_NEAR(contrast.BlackDb(), 44.0, 1e-6) << "6 dB under the peak";
  EXPECT_EQ(contrast.Level(FromDb(50.0)), 0);
  // (30 − 5.41) / (44 − 5.41) is about 0.64 of the scale, which gives level 93.
  EXPECT_GT(contrast.Level(FromDb(30.0)), 60) << "far under it: grey, not black";
  values[40] = 1.0f;
  for (int b = 0; b < 100; ++b) contrast.Measure(values);
  EXPECT_NEAR(contrast.BlackDb(), 39.0, 1e-6) << "0.05 dB a block";
  // The fall would cover 50 dB but ends at the normal span, 15.41 dB, after about 472 blocks.
  for (int b = 0; b < 1000; ++b) contrast.Measure(values);
  EXPECT_DOUBLE_EQ(contrast.BlackDb(), white + 10.0);
}

TEST(NoiseFloorContrastTest, APictureMeasuredAtOnceTakesItsQuartileAndItsLargest) {
  std::vector<float> values;
  for (int i = 1; i <= 400; ++i) values.push_back(static_cast<float>(i));
  std::vector<float> scratch(values.size());
  NoiseFloorContrast contrast;
  contrast.MeasureAll(values, scratch);
  // Of 1 to 400 in ascending order, the value at index 400 / 4 = 100 is 101.
  EXPECT_NEAR(contrast.FloorDb(), 10.0 * std::log10(101.0), 1e-6);
  // White plus the span wins here: about 35.5 dB against 20.0 dB for the peak less 6.
  EXPECT_NEAR(contrast.BlackDb(), std::max(contrast.WhiteDb() + 10.0, 10.0 * std::log10(400.0) - 6),
              1e-6);
}

TEST(NoiseFloorContrastTest, TheMeanOfMoreLooksLiesNearerItsQuartile) {
  EXPECT_NEAR(MeanOverQuartileDb(1.0), 5.41, 0.01);  // −10 log10(−ln 0.75)
  EXPECT_NEAR(MeanOverQuartileDb(0.5), 5.41, 0.01) << "never more than one look's";
  double last = MeanOverQuartileDb(1.0);
  // Averaging more looks narrows the spread of the noise, so the correction must shrink strictly
  // at each step.
  for (double looks : {1.5, 2.0, 4.0, 16.0, 100.0}) {
    const double db = MeanOverQuartileDb(looks);
    EXPECT_LT(db, last) << looks;
    last = db;
  }
  // Gamma lower quartiles: 2 looks 0.4806, 16 looks 0.8220 of the mean.
  EXPECT_NEAR(MeanOverQuartileDb(2.0), -10.0 * std::log10(0.4806), 0.1);
  EXPECT_NEAR(MeanOverQuartileDb(16.0), -10.0 * std::log10(0.8220), 0.05);
}

}  // namespace
}  // namespace tarnwick
