// SPDX-License-Identifier: GPL-3.0-or-later
// The input's level as the station tells it: the noise in its band, and its word on it.
#include "receiver/input_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "receiver/offline_receiver.h"
#include "receiver/receiver_settings.h"
#include "receiver/test_signals.h"
#include "transmitter/air_path.h"
#include "transmitter/block_synthesis.h"

namespace tarnwick {
namespace {

// The overload lamp's events, counted.
class Overloads final : public AnalysisEvents {
 public:
  void InputOverload() override { overloaded = true; }
  void AppendRecord() override {}
  bool overloaded = false;
};

// `blocks` blocks of white noise at `noiseDb` (as `send --noise` makes it), with a steady tone
// at `toneDb` on top (or none), through the pass and the meter.
InputLevelReading Measure(double noiseDb, double toneDb, int blocks, int sensitivity,
                          int* overloadedBlocks = nullptr) {
  OfflineReceiver receiver(1, sensitivity, 0);
  AirPath air(toneDb, noiseDb);
  InputLevelMeter meter;
  for (int b = 0; b < blocks; ++b) {
    AudioBlock block = testing::ToneBlock(1000.0, kToneAmplitude, b);
    if (toneDb <= kMinAirLevelDb) block.fill(0);
    air.Apply(block);
    Overloads events;
    receiver.Analyse(block, events);
    meter.Measure(receiver.State().SpectrumRow, events.overloaded);
    if (overloadedBlocks != nullptr && events.overloaded) ++*overloadedBlocks;
  }
  return meter.Reading(sensitivity);
}

TEST(InputLevelTest, TheTapersPowerIsTheOneTheLevelIsFiguredFrom) {
  std::array<float, kBlockLength> taper{};
  FillAnalysisTaper(taper);
  double power = 0.0;
  for (float w : taper) power += static_cast<double>(w) * w;
  EXPECT_NEAR(power, 2816.0, 1.0);
}

// White noise reads as the level it was made at, from far too low to far too high, and a
// strong signal in the band does not move it: the median leaves its few rows aside.
TEST(InputLevelTest, WhiteNoiseReadsAsTheLevelSendMakesIt) {
  for (double noiseDb : {-70.0, -50.0, -37.0, -30.0, -20.0, -12.0}) {
    SCOPED_TRACE(noiseDb);
    EXPECT_NEAR(Measure(noiseDb, kMinAirLevelDb, 64, 10).noiseDbfs, noiseDb, 0.3);
    // Short of the limit: a tone that clips spreads its distortion over the band.
    if (noiseDb + 10.0 > -10.0) continue;
    EXPECT_NEAR(Measure(noiseDb, noiseDb + 10.0, 64, 10).noiseDbfs, noiseDb, 0.3)
        << "with a tone 10 dB over the noise of the whole band";
  }
}

struct Case {
  const char* name;
  double noiseDb;
  int sensitivity;
  InputLevelWord word;
  const char* line;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class LevelWord : public ::testing::TestWithParam<Case> {};

// The word follows the station's measured target: the noise from -37 dBFS (at the start
// Sensitivity; 20 log10(S / 10) dB lower at Sensitivity S) to -15 dBFS.
TEST_P(LevelWord, FollowsTheStationsTarget) {
  const InputLevelReading reading =
      Measure(GetParam().noiseDb, kMinAirLevelDb, 64, GetParam().sensitivity);
  EXPECT_EQ(reading.word, GetParam().word);
  EXPECT_EQ(LevelLine(reading), GetParam().line);
  EXPECT_EQ(LevelAdvice(reading, GetParam().sensitivity).empty(),
            GetParam().word == InputLevelWord::Good);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelWord,
    ::testing::Values(
        Case{"Good", -30.0, 10, InputLevelWord::Good, "Noise -30 dBFS: good"},
        Case{"TooLow", -45.0, 10, InputLevelWord::TooLow,
             "Noise -45 dBFS: too low for weak signals"},
        Case{"LowButSensitivityRaised", -45.0, 30, InputLevelWord::Good, "Noise -45 dBFS: good"},
        Case{"GoodButSensitivityLowered", -30.0, 3, InputLevelWord::TooLow,
             "Noise -30 dBFS: too low for weak signals"},
        Case{"TooHigh", -12.0, 10, InputLevelWord::TooHigh, "Noise -12 dBFS: too high, peaks clip"},
        Case{"Silent", -200.0, 10, InputLevelWord::Silent, "Input silent"}),
    [](const auto& info) { return info.param.name; });

// Peaks that reach the limit are said while they go on, whatever the noise: a strong signal
// that clips, in noise that is good, and for kOverloadMemoryBlocks blocks after the last.
TEST(InputLevelTest, PeaksThatClipAreSaidWhileTheyGoOnAndForgottenAfter) {
  InputLevelMeter meter;
  SpectrumRowArray rows{};
  rows.fill(360.0f);  // the rows of noise at about -30 dBFS
  for (int b = 0; b <= InputLevelMeter::kSettlingBlocks; ++b) meter.Measure(rows, false);
  EXPECT_EQ(meter.Reading(10).word, InputLevelWord::Good);
  meter.Measure(rows, true);
  EXPECT_EQ(meter.Reading(10).word, InputLevelWord::TooHigh);
  for (int b = 1; b < InputLevelMeter::kOverloadMemoryBlocks; ++b) meter.Measure(rows, false);
  EXPECT_EQ(meter.Reading(10).word, InputLevelWord::TooHigh);
  meter.Measure(rows, false);
  EXPECT_EQ(meter.Reading(10).word, InputLevelWord::Good);
  meter.Forget();
  EXPECT_EQ(meter.Reading(10).word, InputLevelWord::Unknown);
  EXPECT_EQ(LevelLine(meter.Reading(10)), "");
}

// Where the noise's own peaks reach the lamp's limit: never at -15 dBFS, now and then at -10.
TEST(InputLevelTest, TheNoisesOwnPeaksLightTheLampFromAboutMinus11Dbfs) {
  int at15 = 0;
  int at10 = 0;
  Measure(-15.0, kMinAirLevelDb, 1000, 10, &at15);
  Measure(-10.0, kMinAirLevelDb, 1000, 10, &at10);
  EXPECT_EQ(at15, 0);
  EXPECT_GT(at10, 3);
  EXPECT_LT(at10, 60);
}

}  // namespace
}  // namespace tarnwick
