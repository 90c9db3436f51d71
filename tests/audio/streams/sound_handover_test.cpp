// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the sound system's thread and the window's thread, driven from real
// second threads. CI runs these under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio/streams/sound_streams.h"
#include "audio/wav/wav_capture_device.h"
#include "audio/wav/wav_file.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "fakes/fake_window_thread.h"
#include "fakes/test_helpers.h"

namespace tarnwick {
namespace {

using testing::FakeCaptureDevice;
using testing::FakeControls;
using testing::FakePlaybackDevice;
using testing::FakeWindowThread;
using testing::TempFolder;

using testing::BlockOf;

bool IsUniform(const AudioBlock& b) {
  return std::all_of(b.begin(), b.end(), [&](std::int16_t s) { return s == b[0]; });
}

// The streams over whichever devices a test gives them, with the window's thread played by
// the test's own thread.
struct Streams {
  Streams(CaptureDevice& capture, PlaybackDevice& playback)
      : streams(*state, controls, capture, playback, window) {}
  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  FakeControls controls;
  FakeWindowThread window;
  SoundStreams streams;
};

// Runs the receive poll on this thread until `last` has been seen or `finished` says the
// device is done; every block seen must be whole and the one after the one before.
template <typename Finished>
void PollUntil(Streams& s, int last, Finished finished) {
  int previous = 0;
  for (;;) {
    // Read first: every block the device handed over before it said so is collected below.
    const bool deviceDone = finished();
    const bool collected = s.streams.CollectInputBlock();
    if (collected) {
      ASSERT_TRUE(IsUniform(s.state->InputBlock)) << "a block was seen half-written";
      ASSERT_EQ(s.state->InputBlock[0], previous + 1) << "a block lost, doubled or out of order";
      previous = s.state->InputBlock[0];
      s.state->InputBlockReady = false;
    }
    if (previous == last || (deviceDone && !collected)) break;
  }
  EXPECT_EQ(previous, last) << "the last block must be the last one seen";
}

// A card's device that finds no buffer queued keeps its input until one is (the engine's ring
// does), as this one does by trying again.
void FinishWhenQueued(FakeCaptureDevice& capture, int k) {
  while (!capture.Finish(BlockOf(static_cast<std::int16_t>(k)))) std::this_thread::yield();
}

TEST(SoundHandOverTest, CapturedBlocksCrossFromTheDeviceThreadWhole) {
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  Streams s(capture, playback);
  s.streams.OpenPlayback(kSampleRate);
  s.streams.OpenCapture(kSampleRate);
  constexpr int kBlocks = 3000;
  std::atomic<bool> allFinished{false};
  std::thread device([&] {
    for (int k = 1; k <= kBlocks; ++k) FinishWhenQueued(capture, k);
    allFinished = true;
  });
  PollUntil(s, kBlocks, [&] { return allFinished.load(); });
  device.join();
}

TEST(SoundHandOverTest, AWavFileFeedsTheStreamsFromItsOwnThread) {
  TempFolder folder;
  const std::string path = (folder.Path() / "in.wav").string();
  constexpr int kBlocks = 200;
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path));
    for (int k = 1; k <= kBlocks; ++k) {
      writer.Write(BlockOf(static_cast<std::int16_t>(k)).data(), kBlockLength);
    }
  }
  WavCaptureDevice capture(path, 100000.0);
  FakePlaybackDevice playback;
  Streams s(capture, playback);
  s.streams.OpenPlayback(kSampleRate);
  s.streams.OpenCapture(kSampleRate);
  ASSERT_TRUE(s.streams.CaptureIsOpen()) << capture.Error();
  PollUntil(s, kBlocks, [&] { return capture.AtEnd(); });
}

// The receive poll runs only when woken: a wake must never be lost between the device's
// thread marking a block and the window clearing the mark, or the newest block would wait
// for the next one.
TEST(SoundHandOverTest, EveryCapturedBlockIsFollowedByAWakeThatCollectsIt) {
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  Streams s(capture, playback);
  std::int16_t newest = 0;
  s.streams.SetCaptureWake([&] {
    if (!s.streams.CollectInputBlock()) return;
    ASSERT_TRUE(IsUniform(s.state->InputBlock)) << "a block was seen half-written";
    ASSERT_EQ(s.state->InputBlock[0], newest + 1) << "a block lost, doubled or out of order";
    newest = s.state->InputBlock[0];
  });
  s.streams.OpenPlayback(kSampleRate);
  s.streams.OpenCapture(kSampleRate);
  constexpr int kBlocks = 3000;
  std::atomic<bool> allFinished{false};
  std::thread device([&] {
    for (int k = 1; k <= kBlocks; ++k) FinishWhenQueued(capture, k);
    allFinished = true;
  });
  while (!allFinished.load()) s.window.RunPending();
  device.join();
  s.window.RunPending();
  EXPECT_EQ(newest, kBlocks) << "the last block was handed over but never collected";
}

// Each played buffer is announced on the device's thread; its refill must run on the window's
// thread, one at a time, and the buffers must go round in order.
TEST(SoundHandOverTest, PlaybackRefillsRunOnTheWindowThreadOneAtATime) {
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  Streams s(capture, playback);
  const std::thread::id windowThread = std::this_thread::get_id();
  int refills = 0;
  std::atomic<bool> refilling{false};
  std::vector<int> indexes;
  s.streams.SetRefill([&](int index) {
    EXPECT_EQ(std::this_thread::get_id(), windowThread);
    EXPECT_FALSE(refilling.exchange(true)) << "two refills at once";
    indexes.push_back(index);
    ++refills;
    s.streams.PreparePlaybackBuffer(index);
    s.streams.PlaybackBuffer(index).fill(static_cast<std::int16_t>(refills));
    s.streams.QueuePlaybackBuffer(index);
    refilling = false;
  });
  s.streams.OpenPlayback(kSampleRate);
  s.streams.OpenCapture(kSampleRate);
  s.state->TxActive = true;
  s.streams.QueueSilentBlocks();
  s.streams.RestartPlayback();

  constexpr int kBlocks = 2000;
  std::thread device([&] {
    for (int played = 0; played < kBlocks;) {
      if (playback.PlayOne()) {
        ++played;
      } else {
        std::this_thread::yield();  // waiting for the window to refill
      }
    }
  });
  while (refills < kBlocks) {
    if (s.window.RunPending() == 0) std::this_thread::yield();
  }
  device.join();
  s.state->TxActive = false;
  s.window.RunPending();

  // Two blocks of silence, then every refill in turn, each whole, the buffers alternating.
  const std::vector<std::int16_t> played = playback.Played();
  ASSERT_EQ(played.size(), static_cast<std::size_t>(kBlocks) * kBlockLength);
  for (int k = 0; k < kBlocks; ++k) {
    const std::int16_t expected = static_cast<std::int16_t>(k < 2 ? 0 : k - 1);
    for (int i = 0; i < kBlockLength; ++i) {
      ASSERT_EQ(played[static_cast<std::size_t>(k) * kBlockLength + i], expected) << "block " << k;
    }
  }
  for (std::size_t k = 0; k < indexes.size(); ++k) ASSERT_EQ(indexes[k], static_cast<int>(k % 2));
}

}  // namespace
}  // namespace tarnwick
