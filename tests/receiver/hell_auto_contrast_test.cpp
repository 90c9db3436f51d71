// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/hell_auto_contrast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hell_text_signal.h"
#include "receiver/analysis_pass.h"
#include "receiver/live_display.h"
#include "receiver/offline_receiver.h"
#include "receiver/receiver_settings.h"
#include "receiver/shading.h"
#include "test_signals.h"
#include "transmitter/air_path.h"

namespace tarnwick {
namespace {

class NoEvents final : public AnalysisEvents {
 public:
  void InputOverload() override {}
  void AppendRecord() override {}
};

// A station state as start-up leaves it, for passes of its own.
std::unique_ptr<StationState> StartedState() {
  auto state = std::make_unique<StationState>();
  ApplyAnalysisConstants(*state);
  FillAnalysisTaper(state->AnalysisWindow);
  FillGreyLevels(state->GrayPalette);
  state->DisplayGain = GainOfSensitivity(kStartSensitivity);
  state->HellRow = kHellCellHeight - 1;
  return state;
}

struct ChannelGreys {
  double text = 0.0;   // mean grey of channel 5 at keyed elements
  double blank = 0.0;  // where no window holds tone
};

// "CQ DE G4ABC" on 997.26 Hz (channel 5) at −22 dB SNR in 2500 Hz in noise of `noiseDb`, as
// channel 5 shows it: by the sliders at the start settings, or by the channels' own scale.
ChannelGreys ChannelFive(double noiseDb, bool autoContrast) {
  const auto elements = testing::HellElements("CQ DE G4ABC", 1, 28);
  testing::HellTone tone(elements, 997.26);
  AirPath air(testing::LevelForSnr2500(-22.0, noiseDb), noiseDb, 11);
  auto state = StartedState();
  PixelSurface hell(1, 280);
  NoEvents events;
  NoiseFloorContrast contrast(HellChannelContrast());
  double sums[2] = {};
  int counts[2] = {};
  for (std::int64_t b = 0; b < tone.Blocks(); ++b) {
    tone.Block(b, state->InputBlock);
    air.Apply(state->InputBlock);
    const int row = state->HellRow;
    AnalyseInputBlock(*state, nullptr, hell, events, autoContrast ? &contrast : nullptr);
    if (b < 28) continue;
    const int grey = hell.Pixel(0, kHellChannelHeight * 5 + row).green;
    const bool keyed = elements[static_cast<std::size_t>(b)] != 0;
    if (keyed || elements[static_cast<std::size_t>(b - 1)] == 0) {
      sums[keyed ? 0 : 1] += grey;
      ++counts[keyed ? 0 : 1];
    }
  }
  return {sums[0] / counts[0], sums[1] / counts[1]};
}

class WeakTextInTheChannels : public ::testing::TestWithParam<double> {};

TEST_P(WeakTextInTheChannels, StandsClearOfTheNoiseInTheirOwnScaleAtAnyInputLevel) {
  const ChannelGreys own = ChannelFive(GetParam(), true);
  EXPECT_GE(own.blank - own.text, 40.0);
  EXPECT_GT(own.blank, 200.0) << "the noise stays light";
}

INSTANTIATE_TEST_SUITE_P(InputLevels, WeakTextInTheChannels,
                         ::testing::Values(-50.0, -30.0, -15.0));

TEST(HellAutoContrastTest, TheSlidersAtTheStartSettingsHideTheSameTextAtQuietInputs) {
  for (double noiseDb : {-50.0, -30.0}) {
    const ChannelGreys sliders = ChannelFive(noiseDb, false);
    EXPECT_LT(sliders.blank - sliders.text, 10.0) << noiseDb << " dBFS";
  }
}

TEST(HellAutoContrastTest, PaintsTheStationsPixelsInItsOwnGreys) {
  // The same blocks through the pass by the sliders and by the scale: the same pixels are
  // painted, the same rows walked, the page moved at the same blocks; only the greys differ.
  auto bySliders = StartedState();
  auto byScale = StartedState();
  PixelSurface hellA(3, 280);
  PixelSurface hellB(3, 280);
  NoEvents events;
  NoiseFloorContrast contrast(HellChannelContrast());
  const auto samples = testing::NoisyTone(30 * kBlockLength, 2);
  for (int b = 0; b < 30; ++b) {
    bySliders->InputBlock = byScale->InputBlock = testing::BlockAt(samples, b);
    const int row = byScale->HellRow;
    AnalyseInputBlock(*bySliders, nullptr, hellA, events);
    AnalyseInputBlock(*byScale, nullptr, hellB, events, &contrast);
    ASSERT_EQ(byScale->HellRow, bySliders->HellRow);
    ASSERT_EQ(byScale->SpectrumRow, bySliders->SpectrumRow);
    const int x = row == 0 ? 1 : 2;  // a finished column has just moved left
    for (int k = 0; k < kHellChannels; ++k) {
      const Rgb expected = contrast.Shade(HellChannelValue(*byScale, k));
      ASSERT_EQ(hellB.Pixel(x, kHellChannelHeight * k + row), expected) << b << " " << k;
      ASSERT_EQ(hellB.Pixel(x, kHellChannelHeight * k + row + kHellCellHeight), expected);
      ASSERT_EQ(hellA.Pixel(x, kHellChannelHeight * k + row),
                ShadeOf(*bySliders, HellChannelValue(*bySliders, k)));
    }
  }
}

}  // namespace
}  // namespace tarnwick
