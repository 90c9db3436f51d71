// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/live_display.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_station.h"
#include "receiver/receiver.h"
#include "receiver/receiver_settings.h"
#include "test_signals.h"

namespace tarnwick {
namespace {

using testing::ToneBlock;

// Levels must lie in 0..255, since the cast to eight bits would wrap anything larger.
Rgb Grey(int level) {
  const auto l = static_cast<std::uint8_t>(level);
  return Rgb{l, l, l};
}

// The whole station on fakes, started, with the receiver's pictures at hand.
class LiveDisplayTest : public ::testing::Test {
 protected:
  // Start-up has already run when a test body begins, so a test that must set sliders before it
  // builds its own station instead of using this fixture.
  void SetUp() override { fake.Start(); }

  // A failed assertion here records the failure but returns only from this helper, so the calling
  // test runs on.
  void Capture(const AudioBlock& block) { ASSERT_TRUE(fake.CaptureOneBlock(block)); }
  StationState& State() { return fake.State(); }
  Receiver& Rx() { return fake.station->Receive(); }
  PixelSurface& Strip() { return Rx().Image3(); }
  PixelSurface& Hell() { return Rx().Image2(); }
  testing::FakeControls& Controls() { return fake.controls; }

  bool ColumnIsWhite(const PixelSurface& s, int x) {
    for (int y = 0; y < s.Height(); ++y) {
      if (s.Pixel(x, y) != kWhite) return false;
    }
    return true;
  }

  // GoogleTest builds a new fixture object for each test, so rows, timers and pictures never carry
  // over from one test to the next.
  testing::FakeStation fake;
};

TEST_F(LiveDisplayTest, StartUpShowsAWhitePageTheCaptionsAndTheStartShading) {
  EXPECT_TRUE(Controls().IsVisible(Component::Image2));
  for (int x = 0; x < Hell().Width(); ++x) ASSERT_TRUE(ColumnIsWhite(Hell(), x));
  EXPECT_EQ(State().HellRow, 13);
  EXPECT_EQ(Controls().Caption(Component::Label5), "658");
  EXPECT_EQ(Controls().Caption(Component::Label6), "1347");
  // The gain is the slider position squared times 0.00005, so the factor 100 is what position 10
  // gives.
  EXPECT_EQ(State().DisplayGain, 100 * 0.00005f);
  EXPECT_EQ(State().DisplayThreshold, 0.0f);
  EXPECT_EQ(State().GrayPalette[0], kBlack);
  EXPECT_EQ(State().GrayPalette[255], kWhite);
  EXPECT_EQ(State().AnalysisWindow[2000], 1.0f);
}

TEST(LiveDisplayStartUp, GainFollowsTheSensitivitySliderAsTheWindowHasIt) {
  testing::FakeStation fake;
  // Both positions are set before the start because start-up itself reads the sensitivity: 20
  // squared gives the 400 expected below.
  fake.controls.SetPosition(Component::TrackBar1, 20);
  fake.controls.SetPosition(Component::TrackBar3, 40);  // start-up clears the threshold
  fake.Start();
  EXPECT_EQ(fake.State().DisplayGain, 400 * 0.00005f);
  EXPECT_EQ(fake.State().DisplayThreshold, 0.0f);
}

TEST_F(LiveDisplayTest, PollWithoutABlockDoesNothing) {
  // An unchanged generation shows that the strip was not touched at all, which comparing a few
  // pixels could not.
  const auto stripBefore = Strip().Generation();
  fake.station->Timer2Timer();
  EXPECT_EQ(Strip().Generation(), stripBefore);
  EXPECT_EQ(State().HellRow, 13);
  EXPECT_TRUE(Controls().IsEnabled(Component::Timer2));
}

TEST_F(LiveDisplayTest, PollIsOffDuringThePassAndOnAgainAfterIt) {
  int passes = 0;
  // Starts as true so that the check below fails if the callback never runs.
  bool pollOnDuringPass = true;
  // The callback runs inside the pass, which makes it the place to see the poll timer's state
  // while a block is being worked on.
  Rx().SetAppendRecord([&] {
    ++passes;
    pollOnDuringPass = Controls().IsEnabled(Component::Timer2);
  });
  Capture(AudioBlock{});
  Capture(AudioBlock{});
  EXPECT_EQ(passes, 2);
  EXPECT_FALSE(pollOnDuringPass);
  EXPECT_TRUE(Controls().IsEnabled(Component::Timer2));
  EXPECT_FALSE(State().InputBlockReady);
}

TEST_F(LiveDisplayTest, MarkerRowsAreRedWhateverTheSignalAndTheSliders) {
  const std::pair<int, int> sliders[] = {{1, 0}, {100, 0}, {100, 100}, {1, 100}};
  const AudioBlock signals[] = {AudioBlock{}, ToneBlock(969.7, 30000, 0),
                                ToneBlock(1026.2, 30000, 0), ToneBlock(1000, 20000, 0)};
  for (const auto& [sensitivity, threshold] : sliders) {
    Controls().SetPosition(Component::TrackBar1, sensitivity);
    Controls().SetPosition(Component::TrackBar3, threshold);
    fake.station->TrackBar1Change();
    fake.station->TrackBar3Change();
    for (const AudioBlock& block : signals) {
      Capture(block);
      ASSERT_EQ(Strip().Pixel(29, 116), kRed) << sensitivity << "/" << threshold;
      ASSERT_EQ(Strip().Pixel(29, 137), kRed) << sensitivity << "/" << threshold;
      ASSERT_NE(Strip().Pixel(29, 115), kRed);
    }
  }
  // The loops above captured 4 slider settings times 4 signals, 16 blocks at one column each; 14
  // more make 30, so each of the strip's 30 columns now comes from a captured block.
  for (int i = 0; i < 14; ++i) Capture(ToneBlock(1000, 20000, i));
  for (int x = 0; x < 30; ++x) {
    ASSERT_EQ(Strip().Pixel(x, 116), kRed) << x;
    ASSERT_EQ(Strip().Pixel(x, 137), kRed) << x;
  }
}

TEST_F(LiveDisplayTest, StripGainsOneColumnAtTheRightPerBlock) {
  Capture(ToneBlock(1000, 20000, 0));
  Capture(ToneBlock(1000, 20000, 1));
  EXPECT_EQ(Strip().Pixel(29, 127), kBlack);
  EXPECT_EQ(Strip().Pixel(29, 10), kWhite);
  // Silence follows; the first silent block still holds tone in the older half of its window.
  Capture(AudioBlock{});
  Capture(AudioBlock{});
  // After four blocks the second tone block has moved from column 29 to 27, the first silent one
  // stands at 28 and the second at 29.
  EXPECT_EQ(Strip().Pixel(27, 127), kBlack);
  EXPECT_EQ(Strip().Pixel(28, 127), kBlack);
  EXPECT_EQ(Strip().Pixel(29, 127), kWhite);
}

TEST_F(LiveDisplayTest, HellColumnGrowsUpwardsAndThePageMovesAfterFourteenBlocks) {
  // 1000 Hz lands in channel 5: rows 140..153 and their copy 154..167 of the page.
  const int channelTop = 5 * 28;
  for (int block = 0; block < 13; ++block) {
    Capture(ToneBlock(1000, 20000, block));
    // The row this block painted; HellRow has already stepped on to the next one above. Block 0
    // paints page rows 153 and 167 and leaves HellRow at 12.
    const int row = 13 - block;
    ASSERT_EQ(State().HellRow, row - 1);
    ASSERT_EQ(Hell().Pixel(520, channelTop + row), kBlack) << block;
    ASSERT_EQ(Hell().Pixel(520, channelTop + row + 14), kBlack) << block;
    ASSERT_EQ(Hell().Pixel(520, channelTop + row - 1), kWhite) << block;
  }
  EXPECT_TRUE(ColumnIsWhite(Hell(), 519));

  // The fourteenth block paints row 0, page rows 140 and 154, which completes 140..167; then the
  // page moves left by one column and HellRow returns to 13.
  Capture(ToneBlock(1000, 20000, 13));
  EXPECT_EQ(State().HellRow, 13);
  for (int y = channelTop; y < channelTop + 28; ++y) {
    ASSERT_EQ(Hell().Pixel(519, y), kBlack) << y;
    // The new rightmost column still shows the finished one until it is painted over.
    ASSERT_EQ(Hell().Pixel(520, y), kBlack) << y;
  }
  EXPECT_TRUE(ColumnIsWhite(Hell(), 518));
}

// The window redraws only what a block changed: the Hell page's rightmost column (its rows
// from the first channel's to the last's) while it grows, the whole page when it moves.
TEST_F(LiveDisplayTest, ABlockChangesTheHellColumnOnlyAndAMoveWhatThePageHoldsThere) {
  Hell().TakeChangedArea();
  Capture(ToneBlock(1000, 20000, 0));
  PixelArea changed = Hell().TakeChangedArea();
  EXPECT_EQ(changed.left, 520);
  EXPECT_EQ(changed.right, 520);
  EXPECT_EQ(changed.top, 13);  // channel 0's row, HellRow 13
  EXPECT_EQ(changed.bottom, 9 * 28 + 13 + 14);
  EXPECT_TRUE(Hell().TakeChangedArea().Empty()) << "taken once";
  for (int block = 1; block < 14; ++block) Capture(ToneBlock(1000, 20000, block));
  // The column, row by row, and the move of the page: the tone's column is all it holds, and
  // it has moved one to the left.
  changed = Hell().TakeChangedArea();
  EXPECT_EQ(changed.left, 519);
  EXPECT_EQ(changed.right, 520);
  EXPECT_EQ(changed.top, 0);
  EXPECT_EQ(changed.bottom, 279);
}

TEST_F(LiveDisplayTest, ChannelPaintsTheShadeOfTheLargerOfItsTwoRows) {
  struct Case {
    float lower;
    float upper;
    Rgb shade;
  };
  // With gain 0.005 and threshold 0, 201 gives 1.005 and so shade 255 - 1 = 254, while 51001 gives
  // 255.005, full black. The pair 401 and 201 tells the larger from the sum: 401 gives 2.005 and
  // shade 253, but 602 would give 3.01 and 252.
  const Case cases[] = {{0.0f, 51001.0f, kBlack},    {51001.0f, 0.0f, kBlack},
                        {201.0f, 0.0f, Grey(254)},   {0.0f, 201.0f, Grey(254)},
                        {401.0f, 201.0f, Grey(253)}, {0.0f, 0.0f, kWhite}};
  // Channel 3 shows spectrum rows 122 and 123 on page rows 84..111.
  for (const Case& c : cases) {
    State().SpectrumRow.fill(0.0f);
    State().SpectrumRow[122] = c.lower;
    State().SpectrumRow[123] = c.upper;
    const int row = State().HellRow;
    PaintHellColumn(State(), Hell());
    EXPECT_EQ(Hell().Pixel(520, 84 + row), c.shade) << c.lower << " " << c.upper;
    EXPECT_EQ(Hell().Pixel(520, 84 + row + 14), c.shade) << c.lower << " " << c.upper;
    // The same row in channels 2 and 4 must stay white, so the shade has not spilled into a
    // neighbour.
    EXPECT_EQ(Hell().Pixel(520, 56 + row), kWhite);
    EXPECT_EQ(Hell().Pixel(520, 112 + row), kWhite);
  }
}

// The frequencies the window gives each channel's mark: the bins of its two rows, and a tone in
// the middle of that band darkens that channel, the one the mark names, more than any other.
TEST_F(LiveDisplayTest, EachChannelsFrequenciesAreWhereItsToneIsPainted) {
  const struct {
    int channel;
    double low;
    // At 5512.5 samples a second and 4096 points a bin is about 1.346 Hz wide. Channel 0 covers
    // bins 720 to 723, 969.0 to 973.0 Hz, and each further channel starts four bins, about 5.38
    // Hz, higher.
    double high;
  } bands[] = {{0, 969.0, 973.0}, {1, 974.4, 978.4},   {4, 990.5, 994.6},
               {5, 995.9, 999.9}, {6, 1001.3, 1005.3}, {9, 1017.4, 1021.5}};
  for (const auto& b : bands) {
    const ChannelFrequencies f = HellChannelFrequencies(b.channel);
    EXPECT_NEAR(f.low, b.low, 0.05) << b.channel;
    EXPECT_NEAR(f.high, b.high, 0.05) << b.channel;
  }
  for (int channel = 0; channel < kHellChannels; ++channel) {
    const ChannelFrequencies f = HellChannelFrequencies(channel);
    // Two blocks: the analysis looks back over the last two.
    Capture(ToneBlock((f.low + f.high) / 2, 3000, 2 * channel));
    // The row this block paints; after a move of the page the rightmost column still shows it.
    const int row = State().HellRow;
    // For channel 6 this is the fourteenth block: it paints row 0, the page moves and HellRow
    // jumps back to 13, which is why the row is read before the capture.
    Capture(ToneBlock((f.low + f.high) / 2, 3000, 2 * channel + 1));
    int darkest = -1;
    // One above the lightest grey, so channel 0 is always taken first; on equal shades the lower
    // channel is kept.
    int darkestGrey = 256;
    for (int k = 0; k < kHellChannels; ++k) {
      const int grey = Hell().Pixel(520, kHellChannelHeight * k + row).red;
      if (grey < darkestGrey) {
        darkestGrey = grey;
        darkest = k;
      }
    }
    EXPECT_EQ(darkest, channel) << "a tone at " << (f.low + f.high) / 2 << " Hz";
  }
}

TEST_F(LiveDisplayTest, OverloadFlashesTheLampRedUntilTheFirstTimer1Tick) {
  EXPECT_EQ(Controls().Colour(Component::Label7), kLampGreen);
  EXPECT_FALSE(Controls().IsEnabled(Component::Timer1));
  AudioBlock loud{};
  loud[100] = 32767;
  Capture(loud);
  EXPECT_EQ(Controls().Colour(Component::Label7), kRed);
  EXPECT_TRUE(Controls().IsEnabled(Component::Timer1));

  fake.station->Timer1Timer();
  // Written out as numbers, so this also pins the value of the lamp's green.
  EXPECT_EQ(Controls().Colour(Component::Label7), (Rgb{0, 128, 0}));
  EXPECT_FALSE(Controls().IsEnabled(Component::Timer1));

  // The same peak at an odd index must not light the lamp, whereas index 100 above did.
  AudioBlock oddOnly{};
  oddOnly[101] = 32767;
  Capture(oddOnly);
  EXPECT_EQ(Controls().Colour(Component::Label7), kLampGreen);
  EXPECT_FALSE(Controls().IsEnabled(Component::Timer1));
}

TEST_F(LiveDisplayTest, SlidersSetTheShadingAndGiveTypingBackOnlyInTheLiveView) {
  for (bool live : {true, false}) {
    State().LiveViewActive = live;
    // The slider takes the focus first, so that its handing over to Memo1, or its staying put
    // outside the live view, can be seen.
    Controls().GiveFocus(Component::TrackBar1);
    Controls().SetPosition(Component::TrackBar1, 37);
    fake.station->TrackBar1Change();
    EXPECT_EQ(State().DisplayGain, static_cast<float>(37 * 37) * 0.00005f);
    EXPECT_EQ(Controls().FocusedControl(), live ? Component::Memo1 : Component::TrackBar1);

    Controls().GiveFocus(Component::TrackBar3);
    Controls().SetPosition(Component::TrackBar3, 55);
    fake.station->TrackBar3Change();
    EXPECT_EQ(State().DisplayThreshold, 55.0f);
    EXPECT_EQ(Controls().FocusedControl(), live ? Component::Memo1 : Component::TrackBar3);
  }
}

}  // namespace
}  // namespace tarnwick
