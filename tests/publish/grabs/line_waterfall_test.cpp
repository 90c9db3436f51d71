// SPDX-License-Identifier: GPL-3.0-or-later
// The finer waterfall for the grabs: the QRSS view's lines, the history of a view's lines, and
// the picture painted from it under the station's waterfall frequency scale.
#include "publish/grabs/line_waterfall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "publish/grabs/band_waterfall.h"
#include "receiver/deep_view.h"
#include "receiver/qrss_view.h"
#include "receiver/test_signals.h"

namespace tarnwick {
namespace {

using testing::ToneBlock;

double Db(double ratio) {
  return 10.0 * std::log10(ratio);
}

// The QRSS view's lines once its 16-block window is full of `samples`.
std::array<float, kQrssLineCount> QrssLinesOf(const std::vector<std::int16_t>& samples) {
  auto view = std::make_unique<QrssView>();
  const int blocks = static_cast<int>(samples.size() / kBlockLength);
  for (int b = 0; b < blocks; ++b) view->Analyse(testing::BlockAt(samples, b));
  return view->Lines();
}

std::vector<std::int16_t> Tones(std::initializer_list<double> hz, double amplitude, int blocks) {
  std::vector<std::int16_t> sum(static_cast<std::size_t>(blocks) * kBlockLength);
  for (double f : hz) {
    const auto tone = testing::ToneSamples(f, amplitude, 0, static_cast<std::int64_t>(sum.size()));
    for (std::size_t i = 0; i < sum.size(); ++i)
      sum[i] = static_cast<std::int16_t>(sum[i] + tone[i]);
  }
  return sum;
}

int Largest(std::span<const float> lines) {
  return static_cast<int>(std::max_element(lines.begin(), lines.end()) - lines.begin());
}

TEST(QrssViewTest, LinesAQuarterOfTheDeepViewsApartOnTheSameGrid) {
  EXPECT_DOUBLE_EQ(QrssLineHz(0), DeepLineHz(0));
  EXPECT_DOUBLE_EQ(QrssLineHz(4 * 46), DeepLineHz(46));
  EXPECT_NEAR(QrssLineHz(1) - QrssLineHz(0), 0.1682, 0.0001);
  EXPECT_NEAR(QrssLineHz(kQrssLineCount - 1), 1022.65, 0.01);
}

class QrssToneOnALine : public ::testing::TestWithParam<int> {};

TEST_P(QrssToneOnALine, ReadsItsMeanSquareAtItsLine) {
  const int line = GetParam();
  const auto lines = QrssLinesOf(Tones({QrssLineHz(line)}, 1000.0, 20));
  EXPECT_EQ(Largest(lines), line);
  EXPECT_NEAR(Db(lines[static_cast<std::size_t>(line)] / (1000.0 * 1000.0 / 2)), 0.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Lines, QrssToneOnALine, ::testing::Values(0, 100, 160, 161, 319));

TEST(QrssViewTest, TellsApartTwoTonesHalfAHertzApart) {
  // Two dots of a DFCW pair: the deep view's lines blur them into one, these do not.
  const int a = 150;
  const int b = a + 3;  // 0.5 Hz higher
  const auto lines = QrssLinesOf(Tones({QrssLineHz(a), QrssLineHz(b)}, 1000.0, 20));
  const double peak = lines[a];
  EXPECT_NEAR(Db(lines[b] / peak), 0.0, 0.5);
  EXPECT_LT(Db(lines[a + 1] / peak), -3.0);
  EXPECT_LT(Db(lines[a + 2] / peak), -3.0);
}

TEST(QrssViewTest, NothingFoldsOntoTheBandFromOutsideIt) {
  // From above half the halved rate, and from where dividing the rate by 16 would fold it.
  const double inBand = QrssLinesOf(Tones({QrssLineHz(160)}, 10000.0, 20))[160];
  for (double hz : {4512.5, 995.9 + 344.5, 995.9 - 344.5, 1100.0, 900.0}) {
    const auto lines = QrssLinesOf(Tones({hz}, 10000.0, 20));
    EXPECT_LT(Db(*std::max_element(lines.begin(), lines.end()) / inBand), -75.0) << hz << " Hz";
  }
}

TEST(LineHistoryTest, KeepsTheNewestColumnsAndTheMeansOfBlocksOverALongPeriod) {
  LineHistory history(3, 2, 2);
  const float a[3] = {1, 2, 3};
  const float b[3] = {3, 4, 5};
  history.Add(a, 1.0);
  EXPECT_EQ(history.Count(), 0) << "half a column";
  history.Add(b, 2.0);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(std::vector<float>(history.ColumnAt(0).begin(), history.ColumnAt(0).end()),
            (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(history.TimeAt(0), 2.0);
  for (int i = 0; i < 4; ++i) history.Add(a, 3.0 + i);
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.TimeAt(0), 4.0) << "the oldest gave way";
  EXPECT_EQ(history.FirstAfter(4.5), 1);
  const LineHistory day = LineHistory::ForPeriod(kQrssLineCount, 24 * 60.0);
  EXPECT_LE(day.Capacity(), LineHistory::kMaxColumns);
  EXPECT_GE(
      static_cast<double>(day.Capacity()) * day.BlocksPerColumn() * kBlockLength / kSampleRate,
      24 * 3600.0);
}

TEST(LineWaterfallTest, LooksOfOverlappingWindowsCountForLess) {
  EXPECT_DOUBLE_EQ(DeepViewLooks(1), 1.0);
  // Windows half overlapping: more than half a look each; the QRSS view's overlap by 15/16.
  EXPECT_GT(DeepViewLooks(10), 5.0);
  EXPECT_LT(DeepViewLooks(10), 10.0);
  EXPECT_LT(QrssViewLooks(16), 4.0);
  EXPECT_GT(QrssViewLooks(64), QrssViewLooks(16));
  const float rectangle[4] = {1, 1, 1, 1};
  EXPECT_DOUBLE_EQ(LooksOfMean(rectangle, 4, 5), 5.0) << "windows apart: every one a look";
}

TEST(LineWaterfallTest, ATonePaintsAtItsPlaceOnTheStationsFrequencyScale) {
  // A tone in noise through the deep view into a history: its rows are black where the
  // station's waterfall scale puts its frequency, the noise elsewhere light.
  auto view = std::make_unique<DeepView>();
  LineHistory history(kDeepLineCount, 40, 1);
  const double hz = DeepLineHz(46);
  auto samples = testing::ToneSamples(hz, 2000.0, 0, 40 * kBlockLength);
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0.0, 1000.0);
  for (auto& s : samples) s = static_cast<std::int16_t>(s + std::lround(noise(random)));
  for (int b = 0; b < 40; ++b) {
    history.Add(view->Analyse(testing::BlockAt(samples, b)), b);
  }
  PixelSurface picture(40, kWaterfallHeight);
  PaintLineWaterfall(history, 2, DeepViewLayout(), 1.0, picture);
  const int toneRow = static_cast<int>(WaterfallY(hz));
  double toneGrey = 0.0;
  double farGrey = 0.0;
  for (int x = 0; x < 38; ++x) {
    toneGrey += picture.Pixel(x, toneRow).green;
    farGrey += picture.Pixel(x, toneRow + 60).green;
  }
  EXPECT_LT(toneGrey / 38, 10.0);
  EXPECT_GT(farGrey / 38, 200.0);
  EXPECT_EQ(picture.Pixel(38, toneRow), kWhite) << "beyond the history's columns";
  EXPECT_NEAR(LineWaterfallHz(toneRow, kWaterfallHeight), hz, 0.2);
}

// Every line of a view painted black: each row of the picture that lies within half a line of
// one is black, and the rows beyond the view's outer lines, where it does not listen, are white
// instead of a copy of the outer line.
TEST(LineWaterfallTest, RowsBeyondTheViewsLinesStayWhite) {
  struct Case {
    LineLayout layout;
    int height;
  };
  for (const Case& c :
       {Case{DeepViewLayout(), kWaterfallHeight}, Case{QrssViewLayout(), 2 * kQrssLineCount}}) {
    LineHistory history(c.layout.count, 4, 1);
    // Two columns of noise set the grey scale; the third holds every line far above it.
    std::mt19937 random(7);
    std::exponential_distribution<float> noise(1.0f);
    std::vector<float> column(static_cast<std::size_t>(c.layout.count));
    for (int k = 0; k < 2; ++k) {
      for (float& v : column) v = noise(random);
      history.Add(column, k);
    }
    std::fill(column.begin(), column.end(), 1e6f);
    history.Add(column, 2);
    PixelSurface picture(3, c.height);
    PaintLineWaterfall(history, 0, c.layout, 1.0, picture);
    const double lowest = c.layout.firstHz - c.layout.spacingHz / 2;
    const double highest = c.layout.firstHz + (c.layout.count - 0.5) * c.layout.spacingHz;
    int white = 0;
    for (int y = 0; y < c.height; ++y) {
      const double hz = LineWaterfallHz(y, c.height);
      const bool heard = hz > lowest + 1e-6 && hz < highest - 1e-6;
      if (!heard) ++white;
      if (std::abs(hz - lowest) < 1e-6 || std::abs(hz - highest) < 1e-6) continue;
      EXPECT_EQ(picture.Pixel(2, y), heard ? kBlack : kWhite) << c.height << " row " << y;
    }
    EXPECT_GT(white, 0) << c.height << ": the picture's lower edge lies below the first line";
  }
}

}  // namespace
}  // namespace tarnwick
