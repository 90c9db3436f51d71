// How loud a captured block is, as the set-up assistant shows it.
#include "receiver/block_level.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(BlockLevelTest, PeakAndRmsOfABlockUnderFullScale) {
  AudioBlock block{};
  EXPECT_EQ(BlockLevelOf(block).peakDb, BlockLevel::kSilentDb);
  EXPECT_EQ(BlockLevelOf(block).rmsDb, BlockLevel::kSilentDb);
  // A square wave of half full scale: its peak and RMS alike.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = i % 2 ? 16384 : -16384;
  EXPECT_NEAR(BlockLevelOf(block).peakDb, -6.02, 0.01);
  EXPECT_NEAR(BlockLevelOf(block).rmsDb, -6.02, 0.01);
  EXPECT_FALSE(BlockLevelOf(block).overload);
  // One sample at the limit in a silent block: the peak says it, the RMS hardly.
  block.fill(0);
  block[9] = -32768;
  EXPECT_NEAR(BlockLevelOf(block).peakDb, 0.0, 0.01);
  EXPECT_NEAR(BlockLevelOf(block).rmsDb, -36.1, 0.1);
  EXPECT_TRUE(BlockLevelOf(block).overload);
}

}  // namespace
}  // namespace tarnwick
