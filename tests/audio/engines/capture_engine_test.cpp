// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/capture_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/engines/service_thread.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

// The engine as the streams use it: a finished buffer is copied and queued again at once.
// The card records a ramp, so every sample says where in the stream it was taken.
class CaptureEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDone([this](int index) {
      finished.push_back(index);
      copies.push_back(buffers[index]);
      threads.push_back(std::this_thread::get_id());
      engine.AddBuffer(index, buffers[index].data());
    });
  }
  void QueueBoth() {
    engine.AddBuffer(0, buffers[0].data());
    engine.AddBuffer(1, buffers[1].data());
  }
  // The card's callback delivers `count` more samples of the ramp, 256 at a time, and our
  // service thread runs after every fourth callback.
  void Record(int count, bool service = true) {
    std::int16_t chunk[256];
    for (int done = 0, calls = 0; done < count; ++calls) {
      const int n = std::min(256, count - done);
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<std::int16_t>(ramp++);
      engine.OnInput(chunk, static_cast<std::size_t>(n));
      done += n;
      if (service && calls % 4 == 3) engine.Service();
    }
    if (service) engine.Service();
  }
  static bool IsRampFrom(const AudioBlock& block, int first) {
    for (int i = 0; i < kBlockLength; ++i) {
      if (block[i] != static_cast<std::int16_t>(first + i)) return false;
    }
    return true;
  }

  CaptureEngine engine;
  std::array<AudioBlock, 2> buffers{};
  std::vector<int> finished;
  std::vector<AudioBlock> copies;
  std::vector<std::thread::id> threads;
  int ramp = 0;
};

TEST_F(CaptureEngineTest, FillsTheQueuedBuffersInOrderAndAnnouncesEachByItsIndex) {
  QueueBoth();
  engine.Start();
  Record(3 * kBlockLength + 100);
  ASSERT_EQ(finished, (std::vector<int>{0, 1, 0}));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(IsRampFrom(copies[k], k * kBlockLength)) << k;
  // The hundred samples after them wait in buffer 1 for the rest of its block.
  EXPECT_EQ(buffers[1][0], static_cast<std::int16_t>(3 * kBlockLength));
}

TEST_F(CaptureEngineTest, SamplesOfAStoppedCaptureAreNeverDelivered) {
  QueueBoth();
  Record(500);  // before Start
  EXPECT_TRUE(finished.empty());
  engine.Start();
  const int started = ramp;
  Record(kBlockLength);
  ASSERT_EQ(finished, (std::vector<int>{0}));
  EXPECT_TRUE(IsRampFrom(copies[0], started));
}

// The station has not yet given a buffer back (its window is busy): the input waits for one.
TEST_F(CaptureEngineTest, WithNoBufferQueuedTheSamplesWaitForOne) {
  engine.Start();
  Record(1000);
  EXPECT_TRUE(finished.empty());
  QueueBoth();
  Record(kBlockLength);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(IsRampFrom(copies[0], 0));
}

TEST_F(CaptureEngineTest, AFullRingKeepsTheOldestSamplesInOrder) {
  QueueBoth();
  engine.Start();
  Record(static_cast<int>(CaptureEngine::kRingSamples) + 3000, false);  // the service stalls
  engine.Service();
  const int blocks = static_cast<int>(CaptureEngine::kRingSamples) / kBlockLength;
  ASSERT_EQ(static_cast<int>(finished.size()), blocks);
  for (int k = 0; k < blocks; ++k) EXPECT_TRUE(IsRampFrom(copies[k], k * kBlockLength)) << k;
}

TEST_F(CaptureEngineTest, ResetHandsBackEveryQueuedBufferInQueueOrderOnTheCallersThread) {
  QueueBoth();
  engine.Start();
  Record(kBlockLength + 1000);  // buffer 0 done and queued again; buffer 1 part-filled
  ASSERT_EQ(finished, (std::vector<int>{0}));
  const int partStart = kBlockLength;

  engine.Reset();
  EXPECT_FALSE(engine.IsCapturing());
  ASSERT_EQ(finished, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(threads[1], std::this_thread::get_id());
  EXPECT_EQ(threads[2], std::this_thread::get_id());
  // Buffer 1 comes back with its thousand new samples; the rest is what it held before.
  EXPECT_EQ(copies[1][0], static_cast<std::int16_t>(partStart));
  EXPECT_EQ(copies[1][999], static_cast<std::int16_t>(partStart + 999));
  EXPECT_EQ(copies[1][1000], 0);

  Record(3 * kBlockLength);  // stopped: nothing is kept
  EXPECT_EQ(finished.size(), 3u);

  // Both buffers were queued again by the notifications alone; capture resumes with them, and
  // buffer 1 starts afresh rather than after its old thousand samples.
  engine.Start();
  const int resumed = ramp;
  Record(2 * kBlockLength);
  ASSERT_EQ(finished, (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_TRUE(IsRampFrom(copies[3], resumed));
  EXPECT_TRUE(IsRampFrom(copies[4], resumed + kBlockLength));
}

// The card's device runs the service only when the callback asks for it. Whatever the size of
// the card's callbacks, that is once a finished block, and no block is left waiting.
TEST(CaptureEngineWakeTest, TheCallbackAsksForTheServiceOnceAFinishedBlock) {
  for (const int callback : {256, 1000, kBlockLength, kBlockLength + 904}) {
    SCOPED_TRACE("callbacks of " + std::to_string(callback) + " samples");
    CaptureEngine engine;
    std::array<AudioBlock, 2> buffers{};
    std::vector<AudioBlock> copies;
    engine.SetDone([&](int index) {
      copies.push_back(buffers[index]);
      engine.AddBuffer(index, buffers[index].data());
    });
    engine.AddBuffer(0, buffers[0].data());
    engine.AddBuffer(1, buffers[1].data());
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(callback));
    EXPECT_FALSE(engine.OnInput(chunk.data(), chunk.size())) << "before Start";

    engine.Start();
    constexpr int kTotal = 7 * kBlockLength + 100;
    int wakes = 0;
    for (int sent = 0; sent < kTotal; sent += callback) {
      const int n = std::min(callback, kTotal - sent);
      for (int i = 0; i < n; ++i)
        chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(sent + i);
      if (engine.OnInput(chunk.data(), static_cast<std::size_t>(n))) {
        ++wakes;
        engine.Service();
      }
    }
    ASSERT_EQ(copies.size(), 7u);
    for (int k = 0; k < 7; ++k) {
      for (int i = 0; i < kBlockLength; i += 511) {
        ASSERT_EQ(copies[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                  static_cast<std::int16_t>(k * kBlockLength + i))
            << "block " << k << " sample " << i;
      }
    }
    // A callback longer than a block finishes one or two; it asks once for them.
    EXPECT_LE(wakes, 7);
    EXPECT_GE(wakes, callback > kBlockLength ? 5 : 7);

    engine.Reset();
    EXPECT_FALSE(engine.OnInput(chunk.data(), chunk.size())) << "after Reset";
  }
}

TEST(CaptureEngineWakeTest, WithNoBufferQueuedTheCallbackAsksOnlyOnceOneIsAndItsBlockIsThere) {
  CaptureEngine engine;
  std::array<AudioBlock, 2> buffers{};
  int done = 0;
  engine.SetDone([&](int) { ++done; });
  engine.Start();
  std::vector<std::int16_t> chunk(1024);
  EXPECT_FALSE(engine.OnInput(chunk.data(), chunk.size()));
  EXPECT_FALSE(engine.OnInput(chunk.data(), chunk.size()));
  engine.AddBuffer(0, buffers[0].data());
  EXPECT_FALSE(engine.OnInput(chunk.data(), chunk.size())) << "three quarters of a block";
  EXPECT_TRUE(engine.OnInput(chunk.data(), chunk.size()));
  engine.Service();
  EXPECT_EQ(done, 1);
}

// The station's Tx ON resets capture while the service thread may be announcing a buffer:
// Reset must not return until that announcement is over, or a block could arrive after it.
TEST(CaptureEngineThreadsTest, ResetWaitsForTheAnnouncementInProgress) {
  CaptureEngine engine;
  std::array<AudioBlock, 2> buffers{};
  std::atomic<bool> announcing{false};
  std::atomic<bool> release{false};
  std::mutex eventsMutex;
  std::vector<std::string> events;
  auto log = [&](std::string event) {
    std::lock_guard lock(eventsMutex);
    events.push_back(std::move(event));
  };
  engine.SetDone([&](int index) {
    // The first announcement is the service thread's; it is held until released.
    if (!announcing.exchange(true)) {
      while (!release) std::this_thread::yield();
      log("announced");
    }
    engine.AddBuffer(index, buffers[index].data());
  });
  engine.AddBuffer(0, buffers[0].data());
  engine.AddBuffer(1, buffers[1].data());
  engine.Start();

  std::thread service([&] {
    AudioBlock block{};
    engine.OnInput(block.data(), block.size());
    engine.Service();
  });
  while (!announcing) std::this_thread::yield();
  std::thread reset([&] {
    engine.Reset();
    log("reset returned");
  });
  // Long enough for a Reset that does not wait to have returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release = true;
  reset.join();
  service.join();
  EXPECT_EQ(events, (std::vector<std::string>{"announced", "reset returned"}));
}

// The card's thread and our service thread for real, under ThreadSanitizer in CI: the blocks
// arrive in order, alternate between the buffers, and each is made of samples in the order
// they were recorded.
TEST(CaptureEngineThreadsTest, BlocksCrossFromTheCardsThreadInOrder) {
  CaptureEngine engine;
  std::array<AudioBlock, 2> buffers{};
  std::mutex mutex;
  std::vector<int> finished;
  std::vector<AudioBlock> copies;
  engine.SetDone([&](int index) {
    {
      std::lock_guard lock(mutex);
      finished.push_back(index);
      copies.push_back(buffers[index]);
    }
    engine.AddBuffer(index, buffers[index].data());
  });
  engine.AddBuffer(0, buffers[0].data());
  engine.AddBuffer(1, buffers[1].data());
  engine.Start();
  ServiceThread service;
  service.Start([&] { engine.Service(); });

  // The service runs only when the card's callback asks for it, as on the card: a wake lost
  // between the two threads would leave the last block waiting for ever.
  constexpr int kTotal = 7 * kBlockLength;  // every sample value fits in 16 bits
  std::thread card([&] {
    std::int16_t chunk[256];
    for (int sent = 0; sent < kTotal; sent += 256) {
      for (int i = 0; i < 256; ++i) chunk[i] = static_cast<std::int16_t>(sent + i);
      if (engine.OnInput(chunk, 256)) service.Wake();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  card.join();
  for (int tries = 0; tries < 5000; ++tries) {
    {
      std::lock_guard lock(mutex);
      if (finished.size() == 7) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  service.Stop();

  // A thread stalled past the ring's length would lose samples but never reorder them.
  ASSERT_FALSE(finished.empty());
  int previous = -1;
  for (std::size_t k = 0; k < finished.size(); ++k) {
    EXPECT_EQ(finished[k], static_cast<int>(k % 2));
    for (std::int16_t sample : copies[k]) {
      ASSERT_GT(sample, previous) << "block " << k;
      previous = sample;
    }
  }
}

// The station held up, on a clock the test sets: the card's callbacks bring a ramp at its
// pace, and the stream the station sees (every block it is handed, the silent blocks of a gap
// among them) is kept whole, so that each case can compare it with what the card recorded.
class CaptureEngineGapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetClock([this] { return now; });
    engine.SetDone([this](int index) {
      stream.insert(stream.end(), buffers[index].begin(), buffers[index].end());
      if (giveBack) engine.AddBuffer(index, buffers[index].data());
    });
    engine.SetGapNotice([this](const InputGap& gap) {
      gaps.push_back(gap);
      stream.insert(stream.end(), static_cast<std::size_t>(gap.silentBlocks) * kBlockLength, 0);
    });
    engine.AddBuffer(0, buffers[0].data());
    engine.AddBuffer(1, buffers[1].data());
    engine.Start();
  }
  // `seconds` of the card's input at its pace, half a block a callback, the service after each.
  void AtItsPace(double seconds) {
    std::int16_t chunk[kBlockLength / 2];
    const auto period =
        std::chrono::nanoseconds(1'000'000'000LL * (kBlockLength / 2) / kSampleRate);
    for (double t = 0; t < seconds; t += 1.0 * (kBlockLength / 2) / kSampleRate) {
      now += period;
      for (std::int16_t& sample : chunk) sample = Next();
      if (engine.OnInput(chunk, std::size(chunk))) engine.Service();
    }
  }
  // The station stood still: the card's input of that time is lost.
  void HeldUp(std::chrono::seconds duration) {
    now += duration;
    recorded += duration.count() * kSampleRate;
  }
  std::int16_t Next() {
    card.push_back(static_cast<std::int16_t>(1 + recorded % 30000));
    ++recorded;
    return card.back();
  }
  // The card's samples in the stream, in order, with nothing left out or doubled, and the
  // zeros of the silence in one run.
  void ExpectTheCardsInputWithSilence(std::int64_t silence) {
    std::vector<std::int16_t> heard;
    std::int64_t zeros = 0;
    for (std::int16_t v : stream) {
      if (v == 0) {
        ++zeros;
      } else {
        heard.push_back(v);
      }
    }
    ASSERT_LE(heard.size(), card.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), card.begin()))
        << "the card's samples in their order";
    EXPECT_GE(heard.size() + kBlockLength, card.size()) << "all but the last buffer's";
    EXPECT_EQ(zeros, silence);
  }

  CaptureEngine engine;
  CaptureEngine::Time now{std::chrono::hours{100}};
  std::array<AudioBlock, 2> buffers{};
  bool giveBack = true;
  std::vector<std::int16_t> stream;
  std::vector<InputGap> gaps;
  std::vector<std::int16_t> card;
  std::int64_t recorded = 0;
};

TEST_F(CaptureEngineGapTest, InputLostWhileTheStationWasHeldUpIsMadeUpWithSilenceOfItsLength) {
  AtItsPace(10.0);
  HeldUp(std::chrono::seconds{61});
  AtItsPace(1.0);
  EXPECT_TRUE(gaps.empty()) << "not while the input may still come";
  AtItsPace(9.0);
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_TRUE(gaps[0].filled);
  EXPECT_NEAR(static_cast<double>(gaps[0].lostSamples), 61.0 * kSampleRate, 0.25 * kSampleRate);
  // The blocks before and after the silence carry its parts that are not whole blocks.
  EXPECT_LE(gaps[0].silentBlocks, gaps[0].lostSamples / kBlockLength);
  EXPECT_GE(gaps[0].silentBlocks, gaps[0].lostSamples / kBlockLength - 1);
  ExpectTheCardsInputWithSilence(gaps[0].lostSamples);
  // The pictures keep their time: what the station was handed is what the time that passed
  // holds, to within a buffer still filling.
  EXPECT_NEAR(static_cast<double>(stream.size()), static_cast<double>(recorded),
              kBlockLength + 0.25 * kSampleRate);
}

TEST_F(CaptureEngineGapTest, WhatTheRingKeptForAStationThatDidNotTakeItsBlocksIsNoGap) {
  giveBack = false;  // the window is busy for two seconds: the input waits in the ring
  AtItsPace(0.3);
  AtItsPace(1.2);
  giveBack = true;
  engine.AddBuffer(0, buffers[0].data());
  engine.AddBuffer(1, buffers[1].data());
  AtItsPace(10.0);
  EXPECT_TRUE(gaps.empty());
  ExpectTheCardsInputWithSilence(0);
}

TEST_F(CaptureEngineGapTest, InputTheFullRingCouldNotKeepIsAGap) {
  giveBack = false;  // the window held up for five seconds; the ring keeps one and a half
  AtItsPace(5.0);
  giveBack = true;
  engine.AddBuffer(0, buffers[0].data());
  engine.AddBuffer(1, buffers[1].data());
  AtItsPace(10.0);
  ASSERT_EQ(gaps.size(), 1u);
  const double kept = static_cast<double>(CaptureEngine::kRingSamples + 2 * kBlockLength);
  EXPECT_NEAR(static_cast<double>(gaps[0].lostSamples), 5.0 * kSampleRate - kept,
              0.25 * kSampleRate);
  std::vector<std::int16_t> heard;
  for (std::int16_t v : stream) {
    if (v != 0) heard.push_back(v);
  }
  // The oldest input was kept; what the ring had no room for is what is missing.
  ASSERT_GT(heard.size(), 2u * kBlockLength);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 2 * kBlockLength, card.begin()));
}

TEST_F(CaptureEngineGapTest, AGapLongerThanTheLongestFillIsSaidAndNotFilled) {
  AtItsPace(5.0);
  HeldUp(std::chrono::hours{5});
  AtItsPace(5.0);
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_FALSE(gaps[0].filled);
  EXPECT_EQ(gaps[0].silentBlocks, 0);
  EXPECT_NEAR(static_cast<double>(gaps[0].lostSamples), 5.0 * 3600 * kSampleRate,
              0.25 * kSampleRate);
  ExpectTheCardsInputWithSilence(0);
}

TEST_F(CaptureEngineGapTest, ATransmissionIsNoGap) {
  AtItsPace(5.0);
  giveBack = false;
  engine.Reset();
  now += std::chrono::minutes{10};
  giveBack = true;
  engine.AddBuffer(0, buffers[0].data());
  engine.AddBuffer(1, buffers[1].data());
  engine.Start();
  AtItsPace(10.0);
  EXPECT_TRUE(gaps.empty());
}

}  // namespace
}  // namespace tarnwick
