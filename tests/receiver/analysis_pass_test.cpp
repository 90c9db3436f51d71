// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/analysis_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "base/pixel_surface.h"
#include "receiver/receiver_settings.h"
#include "test_signals.h"

namespace tarnwick {
namespace {

using testing::ToneBlock;

class RecordingEvents : public AnalysisEvents {
 public:
  void InputOverload() override { ++overloads; }
  void AppendRecord() override {
    ++appends;
    if (onAppend) onAppend();
  }
  int overloads = 0;
  int appends = 0;
  std::function<void()> onAppend;
};

class AnalysisPassTest : public ::testing::Test {
 protected:
  AnalysisPassTest() {
    ApplyAnalysisConstants(state);
    FillAnalysisTaper(state.AnalysisWindow);
    FillGreyLevels(state.GrayPalette);
    state.DisplayGain = GainOfSensitivity(kStartSensitivity);
  }

  void Pass(const AudioBlock& block) {
    state.InputBlock = block;
    AnalyseInputBlock(state, &strip, hell, events);
  }

  int LargestRow() const {
    const auto& rows = state.SpectrumRow;
    return static_cast<int>(std::max_element(rows.begin(), rows.end()) - rows.begin());
  }

  std::unique_ptr<StationState> statePtr = std::make_unique<StationState>();
  StationState& state = *statePtr;
  PixelSurface strip{30, 256};
  PixelSurface hell{521, 280};
  RecordingEvents events;
};

TEST_F(AnalysisPassTest, SilenceGivesTwoHundredFiftySixZeroRows) {
  state.SpectrumRow.fill(-1.0f);
  Pass(AudioBlock{});
  for (int r = 0; r < kRowCount; ++r) ASSERT_EQ(state.SpectrumRow[r], 0.0f) << "row " << r;
}

TEST_F(AnalysisPassTest, SteadyToneOf1000HzPeaksAtRow127FromTheFirstBlockOn) {
  for (int block = 0; block < 4; ++block) {
    Pass(ToneBlock(1000.0, 10000.0, block));
    ASSERT_EQ(LargestRow(), 127) << "block " << block;
  }
  // With both halves of the window full of tone, rows two away hold far less.
  const float peak = state.SpectrumRow[127];
  EXPECT_LT(state.SpectrumRow[125], peak / 100);
  EXPECT_LT(state.SpectrumRow[129], peak / 100);
}

TEST_F(AnalysisPassTest, ToneOf4512HzFoldsOntoTheRowOf1000HzForThereIsNoFilterBeforeDecimation) {
  for (int block = 0; block < 2; ++block) Pass(ToneBlock(4512.5, 10000.0, block));
  EXPECT_EQ(LargestRow(), 127);
}

TEST_F(AnalysisPassTest, WindowKeepsThePreviousBlockInItsOlderHalfStartingFromZeros) {
  AudioBlock first{};
  AudioBlock second{};
  for (int i = 0; i < kBlockLength; ++i) {
    first[i] = static_cast<std::int16_t>(i);  // the even samples 0, 2, 4 ... are kept
    second[i] = static_cast<std::int16_t>(-i);
  }
  Pass(first);
  EXPECT_EQ(state.SampleWindow[0], 0);
  EXPECT_EQ(state.SampleWindow[2047], 0);
  EXPECT_EQ(state.SampleWindow[2048], 0);
  EXPECT_EQ(state.SampleWindow[2049], 2);
  EXPECT_EQ(state.SampleWindow[4095], 4094);

  Pass(second);
  EXPECT_EQ(state.SampleWindow[1], 2);
  EXPECT_EQ(state.SampleWindow[2047], 4094);
  EXPECT_EQ(state.SampleWindow[2049], -2);
  EXPECT_EQ(state.SampleWindow[4095], -4094);
  EXPECT_EQ(state.InputPos, 4096);
}

struct OverloadCase {
  std::string name;
  int index;
  std::int16_t value;
  bool overload;
};
void PrintTo(const OverloadCase& c, std::ostream* os) {
  *os << c.name;
}

class OverloadLimits : public AnalysisPassTest,
                       public ::testing::WithParamInterface<OverloadCase> {};

TEST_P(OverloadLimits, OnlyTakenSamplesBeyondTheLimitsCount) {
  AudioBlock block{};
  block[GetParam().index] = GetParam().value;
  Pass(block);
  EXPECT_EQ(events.overloads, GetParam().overload ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, OverloadLimits,
                         ::testing::Values(OverloadCase{"OneAboveOnEvenSample", 0, 32501, true},
                                           OverloadCase{"OneBelowOnEvenSample", 4094, -32501, true},
                                           OverloadCase{"FullScaleMidBlock", 2000, 32767, true},
                                           OverloadCase{"ExactlyTheUpperLimit", 0, 32500, false},
                                           OverloadCase{"ExactlyTheLowerLimit", 2, -32500, false},
                                           OverloadCase{"FullScaleOnOddSample", 1, 32767, false},
                                           OverloadCase{"FullScaleNegativeOnLastOddSample", 4095,
                                                        -32768, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AnalysisPassTest, ManyLoudSamplesAreOneOverloadOfTheBlock) {
  AudioBlock block;
  block.fill(32767);
  Pass(block);
  Pass(block);
  EXPECT_EQ(events.overloads, 2);
}

TEST_F(AnalysisPassTest, RecordingsTurnComesWithRowsAndStripDoneAndTheHellColumnStillToCome) {
  std::array<float, kRowCount> rowsSeen{};
  int hellRowSeen = -1;
  Rgb stripSeen{};
  events.onAppend = [&] {
    rowsSeen = state.SpectrumRow;
    hellRowSeen = state.HellRow;
    stripSeen = strip.Pixel(29, 127);
  };
  state.HellRow = 13;
  Pass(ToneBlock(1000.0, 20000.0, 0));
  EXPECT_EQ(events.appends, 1);
  EXPECT_EQ(rowsSeen, state.SpectrumRow);
  EXPECT_EQ(hellRowSeen, 13);
  EXPECT_EQ(state.HellRow, 12);
  EXPECT_EQ(stripSeen, kBlack);
}

TEST(AnalysisTaper, RaisedCosineEdgesAroundAFlatMiddle) {
  std::array<float, kBlockLength> w{};
  FillAnalysisTaper(w);
  // Entry 0 continues the curve one step before its zero instead of jumping to 0.0129.
  EXPECT_NEAR(w[0], 0.0000024, 0.0000002);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_NEAR(w[513], 0.5, 0.000001);
  EXPECT_NEAR(w[1023], 0.99999, 0.00001);
  for (int i = 1024; i < 3072; ++i) ASSERT_EQ(w[i], 1.0f) << i;
  EXPECT_NEAR(w[3072], 0.999998, 0.000001);
  EXPECT_NEAR(w[4095], 0.0000094, 0.0000002);
  for (int i = 1; i < 1023; ++i) ASSERT_LT(w[i], w[i + 1]) << i;
  // The falling half is the second half of the same curve, whose top is entry 3073.
  for (int i = 3073; i < 4095; ++i) ASSERT_GT(w[i], w[i + 1]) << i;
}

// The reduction of bins to rows, on hand-made transforms.
class SpectrumRows : public AnalysisPassTest {
 protected:
  // Sets bin `bin` to (re, im) × FftScale, so its power after scaling is re² + im².
  void SetBin(int bin, float re, float im) { state.FftData[bin] = {re * 2048.0f, im * 2048.0f}; }
  std::array<float, kRowCount> Rows() const {
    std::array<float, kRowCount> rows{};
    for (int r = 0; r < SpectrumRowCount(state); ++r) rows[r] = SpectrumRowValue(state, r);
    return rows;
  }
  // The one row that is not zero, or -1 when all are.
  int OnlyLitRow() const {
    const auto rows = Rows();
    int lit = -1;
    for (int r = 0; r < kRowCount; ++r) {
      if (rows[r] == 0.0f) continue;
      if (lit >= 0) return -2;
      lit = r;
    }
    return lit;
  }
};

TEST_F(SpectrumRows, TwoHundredFiftySixRowsFromBin488UpToBin999AndNoMore) {
  EXPECT_EQ(SpectrumRowCount(state), 256);
  const std::pair<int, int> binToRow[] = {{487, -1},  {488, 0},   {489, 0},   {742, 127},
                                          {743, 127}, {998, 255}, {999, 255}, {1000, -1}};
  for (const auto& [bin, row] : binToRow) {
    state.FftData.fill({});
    SetBin(bin, 1.0f, 0.0f);
    EXPECT_EQ(OnlyLitRow(), row) << "bin " << bin;
  }
}

TEST_F(SpectrumRows, RowIsTheLargerPowerOfItsTwoBinsAfterScaling) {
  SetBin(742, 3.0f, 0.0f);
  SetBin(743, 0.0f, -4.0f);
  EXPECT_EQ(Rows()[127], 16.0f);
  SetBin(742, 5.0f, 1.0f);
  EXPECT_EQ(Rows()[127], 26.0f);
}

}  // namespace
}  // namespace tarnwick
