// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/shading.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "receiver/receiver_settings.h"

namespace tarnwick {
namespace {

Rgb Grey(int level) {
  const auto l = static_cast<std::uint8_t>(level);
  return Rgb{l, l, l};
}

class ShadingTest : public ::testing::Test {
 protected:
  ShadingTest() {
    FillGreyLevels(state.GrayPalette);
    Slide(kStartSensitivity, kStartThreshold);
  }
  void Slide(int sensitivity, int threshold) {
    state.DisplayGain = GainOfSensitivity(sensitivity);
    state.DisplayThreshold = static_cast<float>(threshold);
  }
  std::unique_ptr<StationState> statePtr = std::make_unique<StationState>();
  StationState& state = *statePtr;
};

struct ShadeCase {
  std::string name;
  float value;
  Rgb shade;
};
void PrintTo(const ShadeCase& c, std::ostream* os) {
  *os << c.name;
}

class ShadeWithStartSettings : public ShadingTest,
                               public ::testing::WithParamInterface<ShadeCase> {};

TEST_P(ShadeWithStartSettings, PaintsTheExpectedGrey) {
  EXPECT_EQ(ShadeOf(state, GetParam().value), GetParam().shade);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ShadeWithStartSettings,
    ::testing::Values(
        ShadeCase{"Zero", 0.0f, kWhite},
        // The gain is 0.0049999999: 200 scales to just under one step.
        ShadeCase{"JustUnderOneStep", 200.0f, kWhite}, ShadeCase{"OneStep", 201.0f, Grey(254)},
        ShadeCase{"JustUnderFullScale", 51000.0f, Grey(1)},
        ShadeCase{"FullScale", 51001.0f, kBlack}, ShadeCase{"FarBeyondFullScale", 1e9f, kBlack},
        ShadeCase{"Negative", -5000.0f, kWhite},
        // Damaged values from a recording: beyond the range of an int when
        // scaled, or no number at all. Never undefined, never fake print.
        ShadeCase{"LargestFloat", std::numeric_limits<float>::max(), kBlack},
        ShadeCase{"MostNegativeFloat", -std::numeric_limits<float>::max(), kWhite},
        ShadeCase{"PlusInfinity", kInf, kBlack}, ShadeCase{"MinusInfinity", -kInf, kWhite},
        ShadeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), kWhite}),
    [](const auto& info) { return info.param.name; });

TEST_F(ShadingTest, ZeroIsWhiteAndSoIsEverythingBelowOneStepAtEverySliderSetting) {
  for (int sensitivity = kMinSensitivity; sensitivity <= kMaxSensitivity; ++sensitivity) {
    for (int threshold = kMinThreshold; threshold <= kMaxThreshold; ++threshold) {
      Slide(sensitivity, threshold);
      ASSERT_EQ(ShadeOf(state, 0.0f), kWhite) << sensitivity << " " << threshold;
      const double firstStep = (threshold + 1.0) / state.DisplayGain;
      ASSERT_EQ(ShadeOf(state, static_cast<float>(firstStep * 0.999)), kWhite)
          << sensitivity << " " << threshold;
      ASSERT_NE(ShadeOf(state, static_cast<float>(firstStep * 1.001)), kWhite)
          << sensitivity << " " << threshold;
    }
  }
}

TEST_F(ShadingTest, ThresholdLightensByWholeSteps) {
  Slide(kStartSensitivity, 3);
  EXPECT_EQ(ShadeOf(state, 1001.0f), Grey(255 - 2));  // 5 steps less 3
}

TEST_F(ShadingTest, InfinityTimesAZeroGainIsNoNumberAndPaintsWhite) {
  state.DisplayGain = 0.0f;
  EXPECT_EQ(ShadeOf(state, kInf), kWhite);
}

TEST(ShadingSliders, SensitivityGainIsPositionSquaredInSinglePrecision) {
  EXPECT_EQ(GainOfSensitivity(10), 100 * 0.00005f);
  EXPECT_FLOAT_EQ(GainOfSensitivity(10), 0.0049999999f);
  EXPECT_EQ(GainOfSensitivity(1), 0.00005f);
  EXPECT_EQ(GainOfSensitivity(100), 0.5f);
  // Rounded once: a product taken in single precision is one step off at positions such as
  // 15, 21 and 30, which moves values right on a shade boundary by a grey level.
  for (int position = 1; position <= 100; ++position) {
    EXPECT_EQ(GainOfSensitivity(position), static_cast<float>(position * position * 0.00005))
        << "position " << position;
  }
}

TEST(ShadingSliders, PaletteEntryIsItsOwnGreyLevel) {
  std::array<Rgb, 256> palette{};
  FillGreyLevels(palette);
  for (int l = 0; l < 256; ++l) ASSERT_EQ(palette[l], Grey(l));
}

}  // namespace
}  // namespace tarnwick
