// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/engines/service_thread.h"
#include "fakes/test_helpers.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

AudioBlock Ramp(int first) {
  AudioBlock b;
  for (int i = 0; i < kBlockLength; ++i) b[i] = static_cast<std::int16_t>(first + i);
  return b;
}

using testing::BlockOf;

std::vector<std::int16_t> Concat(std::initializer_list<AudioBlock> blocks) {
  std::vector<std::int16_t> out;
  for (const AudioBlock& b : blocks) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The engine driven by hand: the card asks for 256 samples at a time, and our service thread
// runs before every callback. Played buffers are only recorded, not refilled.
class PlaybackEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDone([this](int index) { announced.push_back(index); });
  }
  // The card plays `count` more samples.
  void Play(std::size_t count) {
    while (count > 0) {
      const std::size_t n = std::min<std::size_t>(256, count);
      std::int16_t chunk[256];
      engine.Service();
      engine.OnOutput(chunk, n);
      played.insert(played.end(), chunk, chunk + n);
      count -= n;
    }
    engine.Service();
  }
  void Write(int index, const AudioBlock& block) { engine.Write(index, block.data()); }

  PlaybackEngine engine;
  std::vector<std::int16_t> played;
  std::vector<int> announced;
};

TEST_F(PlaybackEngineTest, PlaysTheQueuedBuffersInOrderThenSilence) {
  Write(0, Ramp(1));
  Write(1, Ramp(10000));
  Play(1000);  // opened paused: nothing yet
  EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](std::int16_t s) { return s == 0; }));
  played.clear();

  engine.Restart();
  Play(3 * kBlockLength);
  std::vector<std::int16_t> expected = Concat({Ramp(1), Ramp(10000), BlockOf(0)});
  EXPECT_EQ(played, expected);
  EXPECT_EQ(announced, (std::vector<int>{0, 1}));
}

TEST_F(PlaybackEngineTest, ABufferIsAnnouncedOnlyOnceItsLastSampleHasBeenPlayed) {
  Write(0, Ramp(1));
  Write(1, Ramp(1));
  engine.Restart();
  Play(kBlockLength - 1);
  EXPECT_TRUE(announced.empty());
  Play(1);
  EXPECT_EQ(announced, (std::vector<int>{0}));
  // A buffer written after the announcement goes to the back of the queue.
  Write(0, BlockOf(5));
  Play(2 * kBlockLength);
  EXPECT_EQ(announced, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(played, Concat({Ramp(1), Ramp(1), BlockOf(5)}));
}

TEST_F(PlaybackEngineTest, APauseLosesNothingAndPlaysSilenceMeanwhile) {
  Write(0, Ramp(1));
  Write(1, Ramp(10000));
  engine.Restart();
  Play(1000);
  engine.Pause();
  const std::size_t pausedAt = played.size();
  Play(3 * kBlockLength);
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(pausedAt), played.end(),
                          [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(announced.empty());
  played.resize(pausedAt);  // only what was played while running

  engine.Restart();
  Play(2 * kBlockLength - 1000);
  EXPECT_EQ(played, Concat({Ramp(1), Ramp(10000)}));
  EXPECT_EQ(announced, (std::vector<int>{0, 1}));
}

// Tx OFF pauses with buffers still queued and some of their tone already in the ring; the
// next Tx ON writes silence into both and restarts. Nothing of the old tone may be heard, and
// the queued buffer is not queued twice.
TEST_F(PlaybackEngineTest, RewritingAQueuedBufferLetsNoneOfItsOldContentThrough) {
  Write(0, BlockOf(7));
  Write(1, BlockOf(7));
  engine.Restart();
  Play(kBlockLength + 500);  // buffer 0 played; buffer 1 part-played, more of it in the ring
  ASSERT_EQ(announced, (std::vector<int>{0}));
  engine.Pause();
  Play(300);
  const std::size_t txOn = played.size();

  Write(0, BlockOf(0));  // no longer queued: queued again, behind buffer 1
  Write(1, BlockOf(0));  // still queued: replaced where not yet played
  engine.Restart();
  // Buffer 1 ends where it would have ended; buffer 0 follows it whole.
  Play(kBlockLength - 500);
  EXPECT_EQ(announced, (std::vector<int>{0, 1}));
  Play(kBlockLength);
  EXPECT_EQ(announced, (std::vector<int>{0, 1, 0}));
  Play(kBlockLength);
  EXPECT_EQ(announced, (std::vector<int>{0, 1, 0})) << "a queued buffer was queued twice";
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(txOn), played.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(PlaybackEngineTest, RewritingABufferNotYetReachedReplacesAllOfIt) {
  Write(0, Ramp(1));
  Write(1, BlockOf(7));
  Write(1, Ramp(20000));
  engine.Restart();
  Play(3 * kBlockLength);
  EXPECT_EQ(played, Concat({Ramp(1), Ramp(20000), BlockOf(0)}));
  EXPECT_EQ(announced, (std::vector<int>{0, 1}));
}

TEST_F(PlaybackEngineTest, BothBuffersRewrittenWhileBothAreInTheRingAreBothSilenced) {
  Write(0, BlockOf(7));
  Write(1, BlockOf(8));
  engine.Restart();
  Play(kBlockLength - 300);  // the ring holds the end of buffer 0 and the start of buffer 1
  engine.Pause();
  const std::size_t txOn = played.size();
  Write(0, BlockOf(0));
  Write(1, BlockOf(0));
  engine.Restart();
  Play(300 + kBlockLength);
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(txOn), played.end(),
                          [](std::int16_t s) { return s == 0; }));
  ASSERT_EQ(announced, (std::vector<int>{0, 1}));
  // The silenced stretch ends with them: the next block is heard whole.
  played.clear();
  Write(0, BlockOf(9));
  Play(kBlockLength);
  EXPECT_EQ(played, Concat({BlockOf(9)}));
}

// The card's device runs the service only when the callback asks for it, or after a Write or
// a Restart. Driven that way, with the station's refill writing each announced buffer again,
// the blocks follow one another without a gap, and the service wakes twice a block: once for
// the played buffer, once for its refill.
TEST(PlaybackEngineWakeTest, DrivenOnlyWhenItAsksThePlayIsWholeAndTheWakesFew) {
  for (const std::size_t callback : {std::size_t{256}, std::size_t{kBlockLength / 2}}) {
    SCOPED_TRACE("callbacks of " + std::to_string(callback) + " samples");
    PlaybackEngine engine;
    std::vector<int> announced;
    engine.SetDone([&](int index) { announced.push_back(index); });
    int next = 1;
    int wakes = 0;
    const auto service = [&] {
      ++wakes;
      engine.Service();
      // The refill of each announced buffer, as the window's thread does it, and its wake.
      while (!announced.empty()) {
        const int index = announced.front();
        announced.erase(announced.begin());
        if (next <= 8) {
          engine.Write(index, Ramp(1000 * next++).data());
          ++wakes;
          engine.Service();
        }
      }
    };
    engine.Write(0, Ramp(1000 * next++).data());
    engine.Write(1, Ramp(1000 * next++).data());
    service();
    wakes = 0;

    std::vector<std::int16_t> chunk(callback);
    for (int k = 0; k < 20; ++k) {
      EXPECT_FALSE(engine.OnOutput(chunk.data(), callback)) << "paused";
    }
    engine.Restart();
    service();
    std::vector<std::int16_t> played;
    while (played.size() < 9 * static_cast<std::size_t>(kBlockLength)) {
      if (engine.OnOutput(chunk.data(), callback)) service();
      played.insert(played.end(), chunk.begin(), chunk.end());
    }
    played.resize(8 * static_cast<std::size_t>(kBlockLength));
    std::vector<std::int16_t> expected;
    for (int b = 1; b <= 8; ++b) {
      const AudioBlock block = Ramp(1000 * b);
      expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(played, expected);
    EXPECT_LE(wakes, 8 * 2);

    // Everything played: the card plays silence and asks for nothing.
    wakes = 0;
    for (int k = 0; k < 20; ++k) {
      if (engine.OnOutput(chunk.data(), callback)) service();
    }
    EXPECT_EQ(wakes, 0);
  }
}

// The card's thread and our service thread for real, under ThreadSanitizer in CI; each
// played buffer is refilled at once with the next block number.
TEST(PlaybackEngineThreadsTest, BlocksReachTheCardsThreadWholeAndInOrder) {
  PlaybackEngine engine;
  std::atomic<int> nextBlock{1};
  engine.SetDone([&](int index) {
    const int value = nextBlock.fetch_add(1);
    if (value <= 8) engine.Write(index, BlockOf(static_cast<std::int16_t>(value)).data());
  });
  engine.Write(0, BlockOf(-1).data());
  engine.Write(1, BlockOf(-2).data());
  ServiceThread service;
  service.Start([&] { engine.Service(); });
  engine.Restart();
  service.Wake();

  // The service runs only when the card's callback asks for it, as on the card: a wake lost
  // between the two threads would stop the blocks.
  std::vector<std::int16_t> played;
  std::thread card([&] {
    std::int16_t chunk[256];
    while (nextBlock.load() <= 10) {
      if (engine.OnOutput(chunk, 256)) service.Wake();
      played.insert(played.end(), chunk, chunk + 256);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  card.join();
  service.Stop();

  // Gaps of silence where the service fell behind are allowed; the blocks are not cut short,
  // reordered or mixed.
  std::vector<std::int16_t> sound;
  std::copy_if(played.begin(), played.end(), std::back_inserter(sound),
               [](std::int16_t s) { return s != 0; });
  std::vector<std::int16_t> expected = Concat({BlockOf(-1), BlockOf(-2)});
  for (int k = 1; k <= 8; ++k) {
    const AudioBlock b = BlockOf(static_cast<std::int16_t>(k));
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(sound, expected);
}

}  // namespace
}  // namespace tarnwick
