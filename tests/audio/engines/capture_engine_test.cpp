#include "audio/engines/capture_engine.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST_F(CaptureEngineTest, WithNoBufferQueuedTheSamplesAreLostNotDelayed) {
  engine.Start();
  Record(1000);
  QueueBoth();
  const int queued = ramp;
  Record(kBlockLength);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(IsRampFrom(copies[0], queued));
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
      for (int i = 0; i < n; ++i) chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(sent + i);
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

TEST(CaptureEngineWakeTest, WithNoBufferQueuedEveryCallbackAsksSoThatItsSamplesAreDropped) {
  CaptureEngine engine;
  engine.SetDone([](int) {});
  engine.Start();
  std::int16_t chunk[256]{};
  EXPECT_TRUE(engine.OnInput(chunk, 256));
  engine.Service();
  EXPECT_TRUE(engine.OnInput(chunk, 1));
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

}  // namespace
}  // namespace tarnwick
