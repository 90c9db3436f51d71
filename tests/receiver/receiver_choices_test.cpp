// SPDX-License-Identifier: GPL-3.0-or-later
// The live receiver's two choices beside the specified display: the deep view fed every block,
// and the channels' automatic contrast. Neither may touch what the station itself paints and
// records unless chosen, and the deep view never does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fakes/fake_station.h"
#include "hell_text_signal.h"
#include "receiver/deep_hell_display.h"
#include "receiver/live_display.h"
#include "receiver/shading.h"
#include "recording/recording_test_support.h"
#include "test_signals.h"
#include "transmitter/air_path.h"

namespace tarnwick {
namespace {

using testing::FakeStation;

std::vector<std::uint32_t> PixelsOf(const PixelSurface& surface) {
  return std::vector<std::uint32_t>(
      surface.Data(),
      surface.Data() + static_cast<std::size_t>(surface.Width()) * surface.Height());
}

bool AllWhite(const PixelSurface& surface) {
  for (std::uint32_t pixel : PixelsOf(surface)) {
    if (pixel != PixelSurface::Pack(kWhite)) return false;
  }
  return true;
}

// Two stations hear the same 60 blocks and record them, one with the deep view running: the
// strip, the ten channels, the rows and the recording are the same to the bit, and the deep
// view's pages are painted in the one and left white in the other.
TEST(ReceiverChoices, TheDeepViewLeavesTheStationsOwnPicturesAndRecordingAsTheyAre) {
  FakeStation plain;
  FakeStation deep;
  plain.Start();
  deep.Start();
  deep.station->Receive().RunDeepView(true, true);
  plain.station->Button8Click();
  deep.station->Button8Click();
  const auto samples = testing::NoisyTone(60 * kBlockLength, 7);
  for (int b = 0; b < 60; ++b) {
    ASSERT_TRUE(plain.CaptureOneBlock(testing::BlockAt(samples, b)));
    ASSERT_TRUE(deep.CaptureOneBlock(testing::BlockAt(samples, b)));
  }
  plain.station->Button9Click();
  deep.station->Button9Click();
  EXPECT_EQ(PixelsOf(deep.station->Receive().Image2()),
            PixelsOf(plain.station->Receive().Image2()));
  EXPECT_EQ(PixelsOf(deep.station->Receive().Image3()),
            PixelsOf(plain.station->Receive().Image3()));
  EXPECT_EQ(deep.State().SpectrumRow, plain.State().SpectrumRow);
  EXPECT_EQ(deep.State().HellRow, plain.State().HellRow);
  EXPECT_EQ(testing::RecordsOfFile(deep.folder.Path() / "store.dat"),
            testing::RecordsOfFile(plain.folder.Path() / "store.dat"));

  EXPECT_FALSE(AllWhite(deep.station->Receive().Deep().Page()));
  EXPECT_TRUE(AllWhite(plain.station->Receive().Deep().Page())) << "not run, not painted";
  EXPECT_TRUE(AllWhite(plain.station->Receive().Deep().HalfPage()));
}

// The half-height page is the page's cells at half height, every row the mean of two: checked
// over every pixel after a few columns of noise and tone, the right edge half-painted too.
TEST(ReceiverChoices, TheHalfHeightPageIsThePageWithEachPairOfRowsAveraged) {
  FakeStation st;
  st.Start();
  st.station->Receive().RunDeepView(true, true);
  const auto samples = testing::NoisyTone(75 * kBlockLength, 3);
  for (int b = 0; b < 75; ++b) ASSERT_TRUE(st.CaptureOneBlock(testing::BlockAt(samples, b)));
  const PixelSurface& page = st.station->Receive().Deep().Page();
  const PixelSurface& half = st.station->Receive().Deep().HalfPage();
  ASSERT_EQ(half.Width(), page.Width());
  ASSERT_EQ(half.Height(), kDeepHalfHeight);
  int differing = 0;
  for (int x = 0; x < page.Width(); ++x) {
    for (int y = 0; y < half.Height(); ++y) {
      const int mean = (page.Pixel(x, 2 * y).green + page.Pixel(x, 2 * y + 1).green + 1) / 2;
      differing += half.Pixel(x, y).green == mean ? 0 : 1;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Each page is painted only for whom it is for: the half-height page while the window shows
// it, the whole page for the grabs; both alike wherever both are.
TEST(ReceiverChoices, TheDeepViewPaintsThePagesThatAreWanted) {
  const struct {
    bool halfPage;
    bool page;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  const auto samples = testing::NoisyTone(30 * kBlockLength, 4);
  FakeStation both;
  both.Start();
  both.station->Receive().RunDeepView(true, true);
  for (int b = 0; b < 30; ++b) ASSERT_TRUE(both.CaptureOneBlock(testing::BlockAt(samples, b)));
  for (const auto& c : cases) {
    FakeStation st;
    st.Start();
    st.station->Receive().RunDeepView(c.halfPage, c.page);
    for (int b = 0; b < 30; ++b) ASSERT_TRUE(st.CaptureOneBlock(testing::BlockAt(samples, b)));
    const DeepHellDisplay& deep = st.station->Receive().Deep();
    EXPECT_EQ(AllWhite(deep.HalfPage()), !c.halfPage) << c.halfPage << c.page;
    EXPECT_EQ(AllWhite(deep.Page()), !c.page) << c.halfPage << c.page;
    if (c.halfPage) {
      EXPECT_EQ(PixelsOf(deep.HalfPage()), PixelsOf(both.station->Receive().Deep().HalfPage()));
    }
    if (c.page) {
      EXPECT_EQ(PixelsOf(deep.Page()), PixelsOf(both.station->Receive().Deep().Page()));
    }
  }
}

// Started in the middle of a column of the Hell display, the deep view paints the row that the
// display's column paints, block by block: a text stands at the same height in both.
TEST(ReceiverChoices, TheDeepViewPaintsTheRowTheHellDisplayPaints) {
  FakeStation st;
  st.Start();
  const auto samples = testing::NoisyTone(40 * kBlockLength, 5);
  for (int b = 0; b < 5; ++b) ASSERT_TRUE(st.CaptureOneBlock(testing::BlockAt(samples, b)));
  st.station->Receive().RunDeepView(true, true);
  for (int b = 5; b < 40; ++b) {
    ASSERT_TRUE(st.CaptureOneBlock(testing::BlockAt(samples, b)));
    EXPECT_EQ(st.station->Receive().Deep().CellRow(), st.State().HellRow) << b;
  }
  // Stopped, it paints nothing more.
  st.station->Receive().RunDeepView(false, false);
  const std::vector<std::uint32_t> before = PixelsOf(st.station->Receive().Deep().Page());
  ASSERT_TRUE(st.CaptureOneBlock(testing::BlockAt(samples, 0)));
  EXPECT_EQ(PixelsOf(st.station->Receive().Deep().Page()), before);
}

// Weak text in channel 5 at −22 dB SNR in 2500 Hz and an input of −40 dBFS: the sliders at
// their start leave it white, the automatic contrast shows it; off again, the sliders shade.
TEST(ReceiverChoices, TheAutomaticContrastShadesTheChannelsUntilTheSlidersAreChosenAgain) {
  FakeStation st;
  st.Start();
  const auto elements = testing::HellElements("EEEEEEEE", 1, 28);
  testing::HellTone tone(elements, 997.26);
  AirPath air(testing::LevelForSnr2500(-22.0, -40.0), -40.0, 11);
  const auto channelFive = [&](bool automatic) {
    st.station->Receive().SetAutomaticContrast(automatic);
    double keyed = 0.0;
    double blank = 0.0;
    int keyedCount = 0;
    int blankCount = 0;
    for (std::int64_t b = 0; b < tone.Blocks(); ++b) {
      AudioBlock block{};
      tone.Block(b, block);
      air.Apply(block);
      const int row = st.State().HellRow;
      EXPECT_TRUE(st.CaptureOneBlock(block));
      if (b < 28) continue;
      const Rgb shade = st.station->Receive().Image2().Pixel(520, kHellChannelHeight * 5 + row);
      if (!automatic) {
        EXPECT_EQ(shade, ShadeOf(st.State(), std::max(st.State().SpectrumRow[126],
                                                      st.State().SpectrumRow[127])));
      }
      const bool on = elements[static_cast<std::size_t>(b)] != 0;
      if (on || elements[static_cast<std::size_t>(b - 1)] == 0) {
        (on ? keyed : blank) += shade.green;
        ++(on ? keyedCount : blankCount);
      }
    }
    return (blank / blankCount) - (keyed / keyedCount);
  };
  EXPECT_LT(channelFive(false), 5.0) << "invisible at the start settings";
  EXPECT_GT(channelFive(true), 40.0);
  EXPECT_LT(channelFive(false), 5.0);
  EXPECT_FALSE(st.station->Receive().AutomaticContrast());
}

}  // namespace
}  // namespace tarnwick
