// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/block_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace tarnwick {
namespace {

// 1000 Hz at 11025 samples per second, the single-precision value whose bits are 0x3F11E531.
constexpr float kIncrement = 0.56990343f;

// The sample at a given counter, worked out the long way for the comparisons below.
std::int16_t Expected(float counter, float w) {
  const float phase = counter * kIncrement;
  return static_cast<std::int16_t>(std::trunc(30000.0 * std::sin(double{phase}) * w));
}

class BlockSynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.PhaseIncrement = kIncrement;
    FillBlockRamp(s);
  }
  void Queue(std::initializer_list<std::int16_t> elements) {
    int i = 0;
    for (std::int16_t e : elements) s.ElementQueue[static_cast<std::size_t>(i++)] = e;
    s.QueueCount = i;
  }

  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  StationState& s = *state;
  AudioBlock out{};
};

TEST_F(BlockSynthesisTest, ToneSamplesTakeThePhaseInSinglePrecisionAndCutTowardZero) {
  struct Case {
    float counter;
    float w;
    std::int16_t sample;
  };
  // Worked by hand from the float product and a double sine. At 131 a product formed in
  // double would give -20247.
  for (Case c : {Case{0, 1, 0}, Case{1, 1, 16186}, Case{2, 1, 27256}, Case{6, 1, -8228},
                 Case{11, 1, -427}, Case{131, 1, -20248}, Case{4096, 1, -3624},
                 Case{6, 0.000109382207f, 0} /* -0.9 becomes 0 */, Case{2, 0.5f, 13628}}) {
    s.PhaseCounter = c.counter;
    EXPECT_EQ(ToneSample(s, c.w), c.sample) << "counter " << c.counter << " w " << c.w;
    EXPECT_EQ(s.PhaseCounter, c.counter + 1.0f);
  }
}

TEST_F(BlockSynthesisTest, AWeightThatIsNotANumberGivesSilenceNotGarbage) {
  s.PhaseCounter = 2;
  EXPECT_EQ(ToneSample(s, std::nanf("")), 0);
}

TEST_F(BlockSynthesisTest, TheRampRisesOverTheFirstHalfBlockAndFallsOverTheSecond) {
  EXPECT_NEAR(s.BlockRamp[0], 5.88e-7, 0.01e-7);
  EXPECT_FLOAT_EQ(s.BlockRamp[1023], 0.5f);
  EXPECT_FLOAT_EQ(s.BlockRamp[2047], 1.0f);
  EXPECT_FLOAT_EQ(s.BlockRamp[3071], 0.5f);
  EXPECT_GT(s.BlockRamp[4095], 0.0f);
  EXPECT_LT(s.BlockRamp[4095], 1e-14f);
  for (int j = 1; j < 2048; ++j) ASSERT_GE(s.BlockRamp[j], s.BlockRamp[j - 1]) << j;
  for (int j = 2048; j < 4096; ++j) ASSERT_LE(s.BlockRamp[j], s.BlockRamp[j - 1]) << j;
}

TEST_F(BlockSynthesisTest, ALoneToneElementStartsAtFullAmplitudeAndOnlyFalls) {
  Queue({0, 1, 0});
  s.PhaseCounter = 1234;  // whatever ran before, the element starts its own phase
  const BlockOutcome o = BuildNextBlock(s, out);
  EXPECT_EQ(o.source, BlockSource::Queue);
  EXPECT_TRUE(o.toneElement);
  for (int n = 0; n < 2048; ++n) ASSERT_EQ(out[n], Expected(4096.0f + n, 1.0f)) << n;
  for (int n = 2048; n < 4096; ++n) ASSERT_EQ(out[n], Expected(4096.0f + n, s.BlockRamp[n])) << n;
  EXPECT_EQ(s.PhaseCounter, 8192.0f);
  EXPECT_NE(out[1], 0) << "full amplitude from the start";
}

TEST_F(BlockSynthesisTest, ARunOfTwoRisesThenFallsWithOnePhaseThroughout) {
  Queue({0, 1, 1, 0});
  BuildNextBlock(s, out);
  EXPECT_EQ(out[0], 0) << "a rising block starts from nothing";
  for (int n = 0; n < 2048; ++n) ASSERT_EQ(out[n], Expected(n, s.BlockRamp[n])) << n;
  for (int n = 2048; n < 4096; ++n) ASSERT_EQ(out[n], Expected(n, 1.0f)) << n;
  EXPECT_EQ(s.PhaseCounter, 4096.0f);

  BuildNextBlock(s, out);
  for (int n = 0; n < 2048; ++n) ASSERT_EQ(out[n], Expected(4096.0f + n, 1.0f)) << n;
  for (int n = 2048; n < 4096; ++n) ASSERT_EQ(out[n], Expected(4096.0f + n, s.BlockRamp[n])) << n;
  EXPECT_EQ(s.PhaseCounter, 8192.0f);
}

TEST_F(BlockSynthesisTest, ToneBetweenToneIsSteadyAndContinuesThePhase) {
  Queue({1, 1, 1});
  s.PhaseCounter = 8192;
  BuildNextBlock(s, out);
  for (int n = 0; n < 4096; ++n) ASSERT_EQ(out[n], Expected(8192.0f + n, 1.0f)) << n;
}

TEST_F(BlockSynthesisTest, NoSampleOfAnyKindOfBlockExceedsThePeak) {
  for (auto queue : {std::initializer_list<std::int16_t>{0, 1, 0},
                     std::initializer_list<std::int16_t>{0, 1, 1, 1, 0}}) {
    Queue(queue);
    while (s.QueueCount != 0) {
      BuildNextBlock(s, out);
      for (std::int16_t v : out) ASSERT_LE(std::abs(v), 30000);
    }
  }
}

TEST_F(BlockSynthesisTest, AQueueBlockShiftsTheQueueDownAndLeavesTheLastSlot) {
  Queue({1, 0, 1, 1});
  s.ElementQueue[511] = 1;
  const BlockOutcome o = BuildNextBlock(s, out);
  EXPECT_EQ(o.source, BlockSource::Queue);
  EXPECT_FALSE(o.toneElement);
  for (std::int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(s.QueueCount, 3);
  EXPECT_EQ(s.ElementQueue[0], 0);
  EXPECT_EQ(s.ElementQueue[1], 1);
  EXPECT_EQ(s.ElementQueue[2], 1);
  EXPECT_EQ(s.ElementQueue[510], 1);
  EXPECT_EQ(s.ElementQueue[511], 1);
}

TEST_F(BlockSynthesisTest, AnEmptyQueueGivesSilenceAndChangesNothing) {
  out.fill(5);
  s.PhaseCounter = 77;
  const BlockOutcome o = BuildNextBlock(s, out);
  EXPECT_EQ(o.source, BlockSource::Silence);
  for (std::int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_EQ(s.PhaseCounter, 77.0f);
}

TEST_F(BlockSynthesisTest, TheTuneIsFiftyBlocksOfUnshapedToneAndHoldsTheQueue) {
  Queue({0, 1, 0});
  s.TuneActive = true;
  for (int block = 1; block <= 50; ++block) {
    const BlockOutcome o = BuildNextBlock(s, out);
    ASSERT_EQ(o.source, BlockSource::Tune);
    if (block == 1) {
      EXPECT_EQ(out[0], 0);
      EXPECT_EQ(out[2], Expected(2, 1.0f)) << "no ramp";
    }
    EXPECT_EQ(o.tuneEnded, block == 50) << block;
    EXPECT_EQ(s.TuneActive, block < 50) << block;
  }
  EXPECT_EQ(s.TuneBlockCount, 50);
  EXPECT_EQ(s.PhaseCounter, 50.0f * 4096);
  EXPECT_EQ(s.QueueCount, 3) << "the queue waits while tuning";
  EXPECT_EQ(BuildNextBlock(s, out).source, BlockSource::Queue);
}

TEST_F(BlockSynthesisTest, TheIdentAudioSendsBlocksUpToItsLastAndComesBeforeTheQueue) {
  for (int lastBlock : {14, 28}) {
    for (int i = 0; i < kIdentAudioLength; ++i)
      s.IdentAudio[i] = static_cast<std::int16_t>(i / 4096);
    Queue({0, 1, 0});
    s.IdentAudioActive = true;
    s.IdentBlockIndex = 0;
    s.IdentLastBlock = lastBlock;
    int sent = 0;
    BlockOutcome o;
    do {
      o = BuildNextBlock(s, out);
      ASSERT_EQ(o.source, BlockSource::IdentAudio);
      EXPECT_EQ(out[0], sent);
      EXPECT_EQ(out[4095], sent);
      ++sent;
    } while (!o.identEnded);
    EXPECT_EQ(sent, lastBlock + 1);
    EXPECT_FALSE(s.IdentAudioActive);
    EXPECT_EQ(s.QueueCount, 3);
  }
}

TEST_F(BlockSynthesisTest, TheTuneWinsOverTheIdentAudio) {
  s.TuneActive = true;
  s.IdentAudioActive = true;
  EXPECT_EQ(BuildNextBlock(s, out).source, BlockSource::Tune);
  EXPECT_EQ(s.IdentBlockIndex, 0);
}

TEST_F(BlockSynthesisTest, AnIdentBlockPastTheEndOfTheClipIsSilence) {
  s.IdentAudio.fill(9);
  s.IdentAudioActive = true;
  s.IdentBlockIndex = 31;  // the clip holds blocks 0..30 only
  s.IdentLastBlock = 40;
  BuildNextBlock(s, out);
  for (std::int16_t v : out) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace tarnwick
