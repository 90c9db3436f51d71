// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/deep_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "hell_text_signal.h"
#include "receiver/half_band_decimator.h"
#include "receiver/receiver_settings.h"
#include "test_signals.h"

namespace tarnwick {
namespace {

using testing::ToneBlock;

double Db(double ratio) {
  return 10.0 * std::log10(ratio);
}

// The lines after `blocks` blocks of a steady tone, the window full of it.
DeepLines SteadyTone(double hz, double amplitude, int blocks = 3) {
  auto view = std::make_unique<DeepView>();
  for (int b = 0; b < blocks; ++b) view->Analyse(ToneBlock(hz, amplitude, b));
  return view->Lines();
}

int LargestLine(const DeepLines& lines) {
  return static_cast<int>(std::max_element(lines.begin(), lines.end()) - lines.begin());
}

TEST(DeepViewTest, LinesRunFrom969To1022HzHalfABinApart) {
  EXPECT_NEAR(DeepLineHz(0), 968.99, 0.01);  // the lower edge of channel 0's lowest bin
  EXPECT_NEAR(DeepLineHz(kDeepLineCount - 1), 1022.16, 0.01);
  EXPECT_DOUBLE_EQ(DeepLineHz(1) - DeepLineHz(0), 11025.0 / 2 / 4096 / 2);
  EXPECT_EQ(NearestDeepLine(1000.0), 46);  // 1000 Hz is 0.35 line above line 46
  EXPECT_EQ(NearestDeepLine(100.0), 0);
  EXPECT_EQ(NearestDeepLine(5000.0), kDeepLineCount - 1);
}

TEST(DeepViewTest, SilenceGivesZeroLines) {
  auto view = std::make_unique<DeepView>();
  for (int b = 0; b < 3; ++b) view->Analyse(AudioBlock{});
  for (float line : view->Lines()) EXPECT_EQ(line, 0.0f);
}

// A sine on a line reads its mean square there, wherever it is in the band.
class ToneOnALine : public ::testing::TestWithParam<int> {};

TEST_P(ToneOnALine, ReadsItsMeanSquareAtItsLine) {
  const int line = GetParam();
  const DeepLines lines = SteadyTone(DeepLineHz(line), 1000.0);
  EXPECT_EQ(LargestLine(lines), line);
  EXPECT_NEAR(Db(lines[line] / (1000.0 * 1000.0 / 2)), 0.0, 0.05);
  // Two lines away (1.35 Hz, one bin of the station's analysis) it is far down.
  if (line >= 2) {
    EXPECT_LT(lines[line - 2], lines[line] / 10);
  }
  if (line + 2 < kDeepLineCount) {
    EXPECT_LT(lines[line + 2], lines[line] / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, ToneOnALine, ::testing::Values(0, 1, 31, 46, 78, 79));

TEST(DeepViewTest, ATonePartWayBetweenTwoLinesLosesLittle) {
  const double onLine = SteadyTone(DeepLineHz(30), 1000.0)[30];
  // Halfway: the worst place, shared by both neighbours.
  const DeepLines halfway = SteadyTone((DeepLineHz(30) + DeepLineHz(31)) / 2, 1000.0);
  EXPECT_GT(Db(halfway[30] / onLine), -0.6);
  EXPECT_NEAR(Db(halfway[30] / halfway[31]), 0.0, 0.05);
  // A quarter of the way reads better than halfway.
  const DeepLines quarter = SteadyTone(DeepLineHz(30) + kDeepLineHz / 4, 1000.0);
  EXPECT_GT(quarter[30], halfway[30]);
}

TEST(DeepViewTest, NothingFromAboveHalfTheDecimatedRateFoldsOntoTheBand) {
  // The station's own analysis shows 4512.5 Hz at 1000 Hz; the view must not.
  const double inBand = SteadyTone(1000.0, 10000.0)[46];
  for (double hz : {4512.5, 4490.0, 4543.0, 3500.0, 5000.0}) {
    const DeepLines alias = SteadyTone(hz, 10000.0);
    const float largest = *std::max_element(alias.begin(), alias.end());
    EXPECT_LT(Db(largest / inBand), -80.0) << hz << " Hz";
  }
}

TEST(DeepViewTest, WhiteNoiseReadsOnlyTheNoiseBelowHalfTheDecimatedRate) {
  // Gaussian noise of variance s² per sample: after the half-band filter half its power is
  // left, and a line of the tapered window then reads s² · Σw² / (Σw)² on average. The noise
  // the unfiltered decimation would fold down doubles it.
  std::array<float, kBlockLength> taper{};
  FillAnalysisTaper(taper);
  double sum = 0.0;
  double squares = 0.0;
  for (float w : taper) {
    sum += w;
    squares += double{w} * w;
  }
  constexpr double kSigma = 1000.0;
  const double expected = kSigma * kSigma * squares / (sum * sum);
  auto view = std::make_unique<DeepView>();
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0.0, kSigma);
  double total = 0.0;
  int count = 0;
  for (int b = 0; b < 200; ++b) {
    AudioBlock block{};
    for (auto& s : block) s = static_cast<std::int16_t>(std::lround(gauss(random)));
    view->Analyse(block);
    if (b < 2) continue;
    for (float line : view->Lines()) total += line;
    count += kDeepLineCount;
  }
  EXPECT_NEAR(Db(total / count / expected), 0.0, 0.3);
}

TEST(DeepViewTest, APixelOfTwoElementsReadsWholeInTheWindowThatEndsWithIt) {
  // Elements 4 and 5 keyed as the transmitter keys them: the window of blocks 4 and 5 holds
  // the pixel. The windows that hold one of its elements beside a blank one read 9 dB less;
  // the others see nothing of it but the filter's reach of 11 samples.
  const std::vector<std::int16_t> elements = {0, 0, 0, 0, 1, 1, 0, 0, 0};
  testing::HellTone tone(elements, DeepLineHz(46));
  auto view = std::make_unique<DeepView>();
  std::vector<float> at46;
  AudioBlock block{};
  for (int b = 0; b < tone.Blocks(); ++b) {
    tone.Block(b, block);
    at46.push_back(view->Analyse(block)[46]);
  }
  const float pixel = at46[5];
  EXPECT_EQ(std::max_element(at46.begin(), at46.end()) - at46.begin(), 5);
  EXPECT_NEAR(Db(pixel / (30000.0 * 30000.0 / 2)), -0.8, 0.2) << "the edges take 0.8 dB";
  EXPECT_NEAR(Db(at46[4] / pixel), -8.8, 0.5);
  EXPECT_NEAR(Db(at46[6] / pixel), -8.8, 0.5);
  EXPECT_EQ(at46[3], 0.0f);
  EXPECT_LT(at46[7], pixel * 1e-9f);
}

TEST(DeepViewTest, TheHalfBandFilterPassesASteadyLevelUnchanged) {
  HalfBandDecimator decimator;
  AudioBlock block{};
  block.fill(1000);
  std::array<float, HalfBandDecimator::kOutputPerBlock> out{};
  decimator.Decimate(block, out.data());
  decimator.Decimate(block, out.data());
  for (float v : out) ASSERT_NEAR(v, 1000.0f, 0.01f);
  float oddSum = 0.0f;
  for (float tap : decimator.OddTaps()) oddSum += tap;
  EXPECT_NEAR(oddSum, 0.25f, 1e-6f);
}

}  // namespace
}  // namespace tarnwick
