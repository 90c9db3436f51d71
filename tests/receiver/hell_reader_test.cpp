// SPDX-License-Identifier: GPL-3.0-or-later
// The reader that measures the displays (bench/hell_reader.h) is itself an instrument: it must
// read a strong text without a fault on both displays and fail on a text buried in noise, or
// its figures mean nothing.
#include "hell_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::reader {
namespace {

ReadCount Read(const GlyphTemplates& templates, double snr, Noise noise) {
  ReadCase c;
  c.speedFactor = 1;
  c.toneHz = templates.ToneHz();
  c.noise = noise;
  c.snr2500Db = snr;
  c.characters = 20;
  return ReadText(c, templates);
}

// One case for all: rendering the font through both displays is most of the time, the more so
// under the sanitizers.
TEST(HellReaderTest, ReadsAStrongTextWithoutAFaultAndMisreadsOneBuriedInNoise) {
  const GlyphTemplates templates(1, 997.26);
  EXPECT_EQ(templates.Row(DisplayKind::Channels), 5);  // 995.9 to 999.9 Hz
  EXPECT_EQ(templates.Row(DisplayKind::Deep), 42);     // 997.26 Hz is on line 42
  // Every glyph the font tells apart: the 94 codes less the 25 lower-case letters drawn as
  // their capitals.
  EXPECT_EQ(templates.Codes().size(), 94u - 25u);

  for (Noise noise : {Noise::White, Noise::CutAt2700Hz}) {
    const ReadCount count = Read(templates, 0.0, noise);
    EXPECT_EQ(count.characters, 20);
    EXPECT_EQ(count.errors[0], 0) << "channels";
    EXPECT_EQ(count.errors[1], 0) << "deep view";
  }
  const ReadCount buried = Read(templates, -45.0, Noise::White);
  EXPECT_GE(buried.errors[0], 16) << "channels";
  EXPECT_GE(buried.errors[1], 16) << "deep view";
}

TEST(HellReaderRatioTest, TakesTheFirstCrossingOfTenPercentBetweenTwoPoints) {
  std::vector<RatePoint> points(4);
  const double rates[4] = {0.0, 0.04, 0.16, 0.5};
  for (int i = 0; i < 4; ++i) {
    points[i].snr2500Db = -20.0 - i;
    points[i].rate[0] = rates[i];
    points[i].rate[1] = 0.0;
  }
  EXPECT_DOUBLE_EQ(RatioAtTenPercent(points, DisplayKind::Channels), -21.5);
  EXPECT_TRUE(std::isnan(RatioAtTenPercent(points, DisplayKind::Deep)));
}

}  // namespace
}  // namespace tarnwick::reader
