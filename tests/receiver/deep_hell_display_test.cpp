// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/deep_hell_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/fake_station.h"
#include "hell_text_signal.h"
#include "receiver/wav_deep_hell.h"
#include "test_signals.h"
#include "transmitter/air_path.h"

namespace tarnwick {
namespace {

using testing::ToneBlock;

int Grey(const PixelSurface& page, int x, int y) {
  return page.Pixel(x, y).green;
}

TEST(DeepHellDisplayTest, EachBlockPaintsOneRowOfEveryCellFromTheBottomUpThenThePageMoves) {
  auto display = std::make_unique<DeepHellDisplay>(6);
  const PixelSurface& page = display->Page();
  // Noise and a tone on line 50: every block paints a pixel in each of the 80 cells.
  const auto samples = testing::NoisyTone(20 * kBlockLength, 4);
  for (int b = 0; b < 13; ++b) {
    display->Analyse(testing::BlockAt(samples, b));
    EXPECT_EQ(display->CellRow(), 12 - b);
  }
  // 13 blocks: rows 13 down to 1 painted in the right-hand column, row 0 still white.
  for (int line = 0; line < kDeepLineCount; ++line) {
    EXPECT_EQ(page.Pixel(5, kDeepCellHeight * line), kWhite) << line;
  }
  EXPECT_NE(page.Pixel(5, kDeepCellHeight * 50 + 13), kWhite);
  EXPECT_EQ(page.Pixel(4, kDeepCellHeight * 50 + 13), kWhite) << "the page has not moved";
  display->Analyse(testing::BlockAt(samples, 13));
  EXPECT_EQ(display->CellRow(), 13);
  EXPECT_NE(page.Pixel(4, kDeepCellHeight * 50), kWhite) << "the finished column moved left";
  EXPECT_EQ(page.Pixel(5, kDeepCellHeight * 50), page.Pixel(4, kDeepCellHeight * 50))
      << "and the right edge keeps it until the next blocks paint over it";
}

TEST(DeepHellDisplayTest, LowFrequenciesAtTheTop) {
  for (int line : {0, 46, 79}) {
    // A tone on the line in noise: black in its own cell, light ten lines (6.7 Hz) away.
    auto tone =
        testing::ToneSamples(DeepLineHz(line), 3000.0, 0, 2 * kDeepCellHeight * kBlockLength);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    for (auto& s : tone) s = static_cast<std::int16_t>(s + noise(random));
    auto display = std::make_unique<DeepHellDisplay>(2);
    for (int b = 0; b < 2 * kDeepCellHeight; ++b) display->Analyse(testing::BlockAt(tone, b));
    const PixelSurface& page = display->Page();
    auto cellMean = [&](int l) {
      double sum = 0.0;
      for (int row = 0; row < kDeepCellHeight; ++row)
        sum += Grey(page, 0, kDeepCellHeight * l + row);
      return sum / kDeepCellHeight;
    };
    EXPECT_LT(cellMean(line), 10.0) << "line " << line;
    for (int away : {line - 10, line + 10}) {
      if (away < 0 || away >= kDeepLineCount) continue;
      EXPECT_GT(cellMean(away), 200.0) << "line " << away;
    }
  }
}

TEST(DeepHellDisplayTest, SilencePaintsWhite) {
  auto display = std::make_unique<DeepHellDisplay>(2);
  for (int b = 0; b < 2 * kDeepCellHeight; ++b) display->Analyse(AudioBlock{});
  for (int y = 0; y < kDeepHellHeight; ++y) ASSERT_EQ(display->Page().Pixel(0, y), kWhite) << y;
}

class DeepPictureOfWav : public ::testing::TestWithParam<int> {};

TEST_P(DeepPictureOfWav, IsWhatTheLiveViewPaints) {
  const int blocks = GetParam();
  testing::TempFolder folder;
  const auto samples = testing::NoisyTone(std::int64_t{blocks} * kBlockLength, 9);
  ASSERT_TRUE(testing::WriteWav(folder.Path() / "in.wav", samples));
  const WavHellResult render = RenderDeepHellOfWav(folder.Path() / "in.wav");
  ASSERT_TRUE(render.picture) << render.error;
  const PixelSurface& picture = *render.picture;
  EXPECT_EQ(render.blocks, blocks);
  const int columns = (blocks + 13) / 14;
  ASSERT_EQ(picture.Width(), columns);
  ASSERT_EQ(picture.Height(), kDeepHellHeight);

  auto live = std::make_unique<DeepHellDisplay>(columns + 1);
  for (int b = 0; b < blocks; ++b) live->Analyse(testing::BlockAt(samples, b));
  // The live page's newest column is at its right edge; finished ones moved left.
  const int oldest = live->Page().Width() - 1 - blocks / 14;
  for (int b = 0; b < blocks; ++b) {
    const int column = b / 14;
    const int row = 13 - b % 14;
    for (int line = 0; line < kDeepLineCount; line += 7) {
      const int y = kDeepCellHeight * line + row;
      ASSERT_EQ(picture.Pixel(column, y), live->Page().Pixel(oldest + column, y))
          << "block " << b << " line " << line;
    }
  }
  // Rows of a last column that no block reached are white.
  for (int b = blocks; b % 14 != 0; ++b) {
    EXPECT_EQ(picture.Pixel(columns - 1, 13 - b % 14), kWhite) << "row of block " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, DeepPictureOfWav, ::testing::Values(1, 14, 30));

// The deep view's text among the noise, the grey scale left to itself.
struct TextAndNoise {
  double text = 0.0;      // mean grey of the pixels of keyed elements, in the tone's line
  double blank = 0.0;     // of the tone's line where no window holds any tone
  double farLines = 0.0;  // of lines 10 to 14 lines (6.7 to 9.4 Hz) off the tone
};

TextAndNoise ReadText(double hz, double snr2500Db, double noiseDb) {
  const auto elements = testing::HellElements("CQ DE G4ABC", 1, 28);
  testing::HellTone tone(elements, hz);
  AirPath air(testing::LevelForSnr2500(snr2500Db, noiseDb), noiseDb, 11);
  auto view = std::make_unique<DeepView>();
  NoiseFloorContrast contrast(DeepViewContrast());
  const int line = NearestDeepLine(hz);
  auto element = [&](std::int64_t i) {
    return i < 0 || i >= tone.Blocks() ? 0 : elements[static_cast<std::size_t>(i)];
  };
  double sums[3] = {};
  int counts[3] = {};
  AudioBlock block{};
  for (std::int64_t b = 0; b < tone.Blocks(); ++b) {
    tone.Block(b, block);
    air.Apply(block);
    const DeepLines& lines = view->Analyse(block);
    contrast.Measure(lines);
    if (b < 28) continue;  // the scale settles on the noise before the text
    const int level = contrast.Level(lines[static_cast<std::size_t>(line)]);
    if (element(b) != 0) {
      sums[0] += level;
      ++counts[0];
    } else if (element(b - 1) == 0) {
      sums[1] += level;
      ++counts[1];
    }
    for (int off : {-14, -10, 10, 14}) {
      if (line + off < 0 || line + off >= kDeepLineCount) continue;
      sums[2] += contrast.Level(lines[static_cast<std::size_t>(line + off)]);
      ++counts[2];
    }
  }
  return {sums[0] / counts[0], sums[1] / counts[1], sums[2] / counts[2]};
}

struct InputLevel {
  double noiseDb;
  double hz;
};

class WeakTextAtAnyInputLevel : public ::testing::TestWithParam<InputLevel> {};

TEST_P(WeakTextAtAnyInputLevel, StandsFiftyGreyLevelsDarkerThanTheNoise) {
  // −22 dB in 2500 Hz: at the start settings the station's channels show it 4 levels darker
  // than the noise at −30 dBFS, and not at all at −50 dBFS.
  const TextAndNoise seen = ReadText(GetParam().hz, -22.0, GetParam().noiseDb);
  EXPECT_GE(seen.blank - seen.text, 50.0) << "against its own line's blanks";
  EXPECT_GE(seen.farLines - seen.text, 50.0) << "against the lines beside it";
  EXPECT_GT(seen.blank, 200.0) << "the noise stays light";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WeakTextAtAnyInputLevel,
    ::testing::Values(InputLevel{-50.0, 997.26}, InputLevel{-40.0, 997.26},
                      InputLevel{-30.0, 997.26}, InputLevel{-20.0, 997.26},
                      InputLevel{-15.0, 997.26},
                      // Halfway between two lines, and between the station's channels 5 and 6.
                      InputLevel{-50.0, 992.88}, InputLevel{-15.0, 1000.63}));

TEST(DeepHellDisplayTest, AStrongSignalNeitherBlackensItsWholeLineNorTheNoise) {
  // 42 dB over the weak one: its keyed pixels black, the blanks of its own line and the
  // lines around it as light as the noise is without it.
  const TextAndNoise seen = ReadText(997.26, 20.0, -30.0);
  EXPECT_LT(seen.text, 30.0);
  EXPECT_GT(seen.blank, 230.0);
  EXPECT_GT(seen.farLines, 225.0);
}

}  // namespace
}  // namespace tarnwick
