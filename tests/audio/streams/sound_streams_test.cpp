// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/streams/sound_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_window_thread.h"
#include "fakes/test_helpers.h"

namespace tarnwick {
namespace {

using testing::FakeCaptureDevice;
using testing::FakeControls;
using testing::FakePlaybackDevice;
using testing::FakeWindowThread;

using testing::BlockOf;

class SoundStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streams.SetRefill([this](int index) {
      refills.push_back(index);
      streams.PreparePlaybackBuffer(index);
      streams.PlaybackBuffer(index).fill(static_cast<std::int16_t>(100 + refills.size()));
      streams.QueuePlaybackBuffer(index);
    });
  }
  void Open() {
    streams.OpenPlayback(kSampleRate);
    streams.OpenCapture(kSampleRate);
  }

  std::unique_ptr<StationState> statePtr = std::make_unique<StationState>();
  StationState& state = *statePtr;
  FakeControls controls;
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  FakeWindowThread window;
  SoundStreams streams{state, controls, capture, playback, window};
  std::vector<int> refills;
};

TEST_F(SoundStreamsTest, OpeningQueuesBothCaptureBuffersAndLeavesPlaybackPausedAndEmpty) {
  Open();
  EXPECT_EQ(capture.OpenRate(), kSampleRate);
  EXPECT_TRUE(capture.IsCapturing());
  EXPECT_EQ(capture.QueuedIndexes(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(playback.IsPaused());
  EXPECT_TRUE(playback.QueuedIndexes().empty());
  EXPECT_TRUE(controls.Boxes().empty());
}

TEST_F(SoundStreamsTest, EachFinishedBufferIsCopiedByItsOwnIndexAndQueuedAgain) {
  Open();
  ASSERT_TRUE(capture.Finish(BlockOf(7)));  // buffer 0
  EXPECT_EQ(capture.QueuedIndexes(), (std::vector<int>{1, 0}));
  ASSERT_TRUE(streams.CollectInputBlock());
  EXPECT_EQ(state.InputBlock[0], 7);

  ASSERT_TRUE(capture.Finish(BlockOf(9)));  // buffer 1
  EXPECT_EQ(capture.QueuedIndexes(), (std::vector<int>{0, 1}));
  ASSERT_TRUE(streams.CollectInputBlock());
  EXPECT_EQ(state.InputBlock[4095], 9);
  EXPECT_TRUE(state.InputBlockReady);
}

// Blocks that finish before the window looks wait for it, each in its buffer, so every block of
// the input is analysed in its turn: a pass left out would shift the rest of a Hell character by
// a row. The card gets a buffer back as its block moves up.
TEST_F(SoundStreamsTest, BlocksBeforeTheWindowLooksWaitInTheirBuffersAndAreAllAnalysedInOrder) {
  Open();
  ASSERT_TRUE(capture.Finish(BlockOf(1)));  // into the hand-over; buffer 0 back at once
  ASSERT_TRUE(capture.Finish(BlockOf(2)));  // waits in buffer 1
  ASSERT_TRUE(capture.Finish(BlockOf(3)));  // waits in buffer 0
  EXPECT_TRUE(capture.QueuedIndexes().empty()) << "the card's input waits in the card";
  EXPECT_FALSE(capture.Finish(BlockOf(4)));
  for (std::int16_t expected : {1, 2, 3}) {
    ASSERT_TRUE(streams.CollectInputBlock());
    EXPECT_EQ(state.InputBlock[100], expected);
  }
  EXPECT_FALSE(streams.CollectInputBlock());
  EXPECT_EQ(capture.QueuedIndexes(), (std::vector<int>{1, 0})) << "both back, in their turn";
}

// A gap the device tells of (input lost while the station was held up) takes its place among
// the blocks as silent ones, is said once with its length, and keeps the pictures' time; one
// too long to fill is only said.
TEST_F(SoundStreamsTest, AGapComesAsSilentBlocksInItsPlaceAndIsSaidOnce) {
  Open();
  ASSERT_TRUE(capture.Finish(BlockOf(1)));
  ASSERT_TRUE(capture.TellGap(InputGap{61 * kSampleRate, true, 3}));
  ASSERT_TRUE(capture.Finish(BlockOf(2)));
  ASSERT_TRUE(capture.TellGap(InputGap{2 * kSampleRate, true, 1}));
  ASSERT_TRUE(capture.TellGap(InputGap{3 * 3600 * kSampleRate + 300 * kSampleRate, false, 0}));
  ASSERT_TRUE(capture.Finish(BlockOf(3)));
  std::vector<std::int16_t> analysed;
  while (streams.CollectInputBlock()) {
    EXPECT_TRUE(std::all_of(state.InputBlock.begin(), state.InputBlock.end(),
                            [&](std::int16_t v) { return v == state.InputBlock[0]; }));
    analysed.push_back(state.InputBlock[0]);
  }
  EXPECT_EQ(analysed, (std::vector<std::int16_t>{1, 0, 0, 0, 2, 0, 3}));
  window.RunPending();
  EXPECT_EQ(controls.Reports(),
            (std::vector<std::string>{
                "Audio input: 61 s lost while the station was held up; filled with silence",
                "Audio input: 2 s lost while the station was held up; filled with silence",
                "Audio input: 3 h 5 min lost while the station was held up; longer than 10 min, so "
                "not filled: the pictures and the recording go on from here"}));
  EXPECT_TRUE(controls.Boxes().empty()) << "said, not a box to wait on";

  // With nothing waiting, the silence comes first of all.
  ASSERT_TRUE(capture.TellGap(InputGap{kBlockLength * 2, true, 2}));
  ASSERT_TRUE(capture.Finish(BlockOf(4)));
  analysed.clear();
  while (streams.CollectInputBlock()) analysed.push_back(state.InputBlock[0]);
  EXPECT_EQ(analysed, (std::vector<std::int16_t>{0, 0, 4}));
}

TEST_F(SoundStreamsTest, ResetHandsBothBuffersBackAndStartResumesWithBoth) {
  Open();
  capture.Finish(BlockOf(3));
  streams.CollectInputBlock();
  streams.ResetCapture();
  EXPECT_FALSE(capture.IsCapturing());
  // Both buffers were handed back and went straight back into the queue.
  EXPECT_EQ(capture.QueuedIndexes(), (std::vector<int>{1, 0}));
  // What the reset handed back is no new block: the poll after Tx OFF must not analyse the
  // last block heard (or a half-filled one) a second time, nor record it twice.
  EXPECT_FALSE(streams.CollectInputBlock());
  EXPECT_FALSE(capture.Finish(BlockOf(4)));  // stopped: nothing is captured

  streams.StartCapture();
  EXPECT_TRUE(capture.Finish(BlockOf(5)));
  EXPECT_TRUE(capture.Finish(BlockOf(6)));
  ASSERT_TRUE(streams.CollectInputBlock());
  EXPECT_EQ(state.InputBlock[0], 5);
  ASSERT_TRUE(streams.CollectInputBlock());
  EXPECT_EQ(state.InputBlock[0], 6);
}

TEST_F(SoundStreamsTest, MessagesOtherThanDataAndDoneChangeNothing) {
  Open();
  streams.CaptureCallback(SoundMessage::Opened, 0);
  streams.CaptureCallback(SoundMessage::PlaybackDone, 1);
  EXPECT_FALSE(streams.CollectInputBlock());
  streams.PlaybackCallback(SoundMessage::Closed, 0);
  streams.PlaybackCallback(SoundMessage::CaptureData, 1);
  EXPECT_EQ(window.PendingCount(), 0u);
}

TEST_F(SoundStreamsTest, APlayedBufferIsRefilledOnlyWhileTransmitting) {
  Open();
  state.TxActive = true;
  streams.QueueSilentBlocks();
  streams.RestartPlayback();
  ASSERT_TRUE(playback.PlayOne());
  EXPECT_TRUE(refills.empty()) << "the refill must wait for the window's thread";
  window.RunPending();
  EXPECT_EQ(refills, (std::vector<int>{0}));
  EXPECT_EQ(playback.QueuedIndexes(), (std::vector<int>{1, 0}));

  state.TxActive = false;
  ASSERT_TRUE(playback.PlayOne());  // buffer 1 played while not transmitting
  window.RunPending();
  EXPECT_EQ(refills, (std::vector<int>{0}));
  EXPECT_EQ(playback.QueuedIndexes(), (std::vector<int>{0})) << "buffer 1 left the circulation";
}

TEST_F(SoundStreamsTest, ANewTransmissionStartsWithSilenceNotTheRemainsOfTheLast) {
  Open();
  state.TxActive = true;
  streams.QueueSilentBlocks();
  streams.RestartPlayback();
  for (int i = 0; i < 3; ++i) {
    playback.PlayOne();
    window.RunPending();
  }
  // Tx OFF with both buffers still queued and holding tone.
  state.TxActive = false;
  streams.PausePlayback();
  ASSERT_EQ(playback.QueuedIndexes().size(), 2u);
  const int before = playback.BlocksPlayed();

  state.TxActive = true;
  streams.QueueSilentBlocks();
  streams.RestartPlayback();
  EXPECT_EQ(playback.QueuedIndexes().size(), 2u) << "a queued buffer is not queued twice";
  playback.PlayOne();
  playback.PlayOne();
  std::vector<std::int16_t> played = playback.Played();
  for (size_t i = static_cast<size_t>(before) * kBlockLength; i < played.size(); ++i) {
    ASSERT_EQ(played[i], 0) << "sample " << i;
  }
}

TEST_F(SoundStreamsTest, AMissingInputGivesOneWarningAndLeavesTheStreamAlone) {
  capture.failOpen = true;
  Open();
  ASSERT_EQ(controls.Boxes().size(), 1u);
  EXPECT_EQ(controls.Boxes()[0].title, "Halvaren Ossergate Program");
  EXPECT_EQ(controls.Boxes()[0].text, "Cannot Open Audio Input Device");
  EXPECT_FALSE(capture.IsCapturing());
  streams.ResetCapture();
  streams.StartCapture();
  EXPECT_FALSE(capture.IsCapturing());
  EXPECT_TRUE(capture.QueuedIndexes().empty());
}

// Tx ON keyed PTT and showed a transmission while nothing was sent, and nobody was told.
TEST_F(SoundStreamsTest, AMissingOutputGivesOneWarningAndNothingIsEverPlayed) {
  playback.failOpen = true;
  Open();
  ASSERT_EQ(controls.Boxes().size(), 1u);
  EXPECT_EQ(controls.Boxes()[0].title, "Halvaren Ossergate Program");
  EXPECT_EQ(controls.Boxes()[0].text, "Cannot Open Audio Output Device");
  state.TxActive = true;
  streams.QueueSilentBlocks();
  streams.RestartPlayback();
  EXPECT_FALSE(playback.PlayOne());
}

// A capture device on which the window's receive poll runs at the worst moment: while the
// finished buffer is being queued again, after its copy.
class PollWhileQueuing : public FakeCaptureDevice {
 public:
  std::function<void()> poll;
  void AddBuffer(int index, std::int16_t* samples) override {
    if (poll) poll();
    FakeCaptureDevice::AddBuffer(index, samples);
  }
};

TEST(SoundStreamsInterleavingTest, APollDuringTheRequeueTakesEachBlockExactlyOnce) {
  auto state = std::make_unique<StationState>();
  FakeControls controls;
  PollWhileQueuing capture;
  FakePlaybackDevice playback;
  FakeWindowThread window;
  SoundStreams streams(*state, controls, capture, playback, window);
  std::vector<int> analysed;
  auto receivePoll = [&] {
    if (streams.CollectInputBlock()) analysed.push_back(state->InputBlock[0]);
  };
  streams.OpenCapture(kSampleRate);
  capture.poll = receivePoll;
  capture.Finish(BlockOf(1));
  capture.Finish(BlockOf(2));
  capture.poll = nullptr;
  receivePoll();
  EXPECT_EQ(analysed, (std::vector<int>{1, 2}));
}

// The devices' threads call back into the streams and write into their buffers, so the
// streams must not go away while a device can still do so.
TEST(SoundStreamsLifetimeTest, GoingAwayClosesBothDevicesFirst) {
  auto state = std::make_unique<StationState>();
  FakeControls controls;
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  FakeWindowThread window;
  auto streams = std::make_unique<SoundStreams>(*state, controls, capture, playback, window);
  streams->OpenPlayback(kSampleRate);
  streams->OpenCapture(kSampleRate);
  state->TxActive = true;
  streams->QueueSilentBlocks();
  streams->RestartPlayback();

  streams.reset();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_FALSE(playback.IsOpen());
  EXPECT_FALSE(capture.Finish(BlockOf(1))) << "a block was handed to streams that are gone";
  EXPECT_FALSE(playback.PlayOne());
  EXPECT_EQ(window.PendingCount(), 0u);
}

TEST_F(SoundStreamsTest, AHandOverWakesTheWindowOnceAtATimeUntilNoBlockWaits) {
  int wakes = 0;
  std::vector<std::int16_t> seen;
  streams.SetCaptureWake([&] {
    ++wakes;
    if (streams.CollectInputBlock()) seen.push_back(state.InputBlock[0]);
  });
  Open();
  ASSERT_TRUE(capture.Finish(BlockOf(1)));
  ASSERT_TRUE(capture.Finish(BlockOf(2)));
  EXPECT_EQ(window.PendingCount(), 1u) << "one wake at a time";
  window.RunPending();
  EXPECT_EQ(seen, (std::vector<std::int16_t>{1, 2})) << "the block that moved up woke it again";
  ASSERT_TRUE(capture.Finish(BlockOf(3)));
  while (window.RunPending() > 0) {
  }
  EXPECT_EQ(wakes, 3);
  EXPECT_EQ(seen, (std::vector<std::int16_t>{1, 2, 3})) << "each block, in turn";
}

TEST_F(SoundStreamsTest, WithoutAWakeNothingIsPostedForCapturedBlocks) {
  Open();
  ASSERT_TRUE(capture.Finish(BlockOf(1)));
  EXPECT_EQ(window.PendingCount(), 0u);
  EXPECT_TRUE(streams.CollectInputBlock());
}

}  // namespace
}  // namespace tarnwick
