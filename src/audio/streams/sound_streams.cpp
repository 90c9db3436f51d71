// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/streams/sound_streams.h"

#include <algorithm>

namespace tarnwick {

namespace {

// "61 s", "12 min 5 s", "3 h 20 min".
std::string LengthText(std::int64_t seconds) {
  if (seconds < 120) return std::to_string(seconds) + " s";
  if (seconds < 3600) {
    std::string text = std::to_string(seconds / 60) + " min";
    if (seconds % 60 != 0) text.append(" ").append(std::to_string(seconds % 60)).append(" s");
    return text;
  }
  return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

}  // namespace

std::string GapText(const InputGap& gap, int sampleRate) {
  const int rate = sampleRate > 0 ? sampleRate : kSampleRate;
  const std::string lost =
      "Audio input: " + LengthText(std::max<std::int64_t>(1, (gap.lostSamples + rate / 2) / rate)) +
      " lost while the station was held up; ";
  if (gap.filled) return lost + "filled with silence";
  return lost + "longer than " +
         LengthText(std::chrono::duration_cast<std::chrono::seconds>(kLongestSilentFill).count()) +
         ", so not filled: the pictures and the recording go on from here";
}

SoundStreams::SoundStreams(StationState& state, Controls& controls, CaptureDevice& capture,
                           PlaybackDevice& playback, WindowThread& window)
    : state_(state), controls_(controls), capture_(capture), playback_(playback), window_(window) {}

SoundStreams::~SoundStreams() {
  capture_.Close();
  playback_.Close();
}

bool SoundStreams::OpenPlaybackDevice() {
  // A failure is told on the device's thread; it is acted on, like the rest, on the window's.
  playback_.SetFailureNotice([this] {
    window_.Post([this] {
      if (failureNotice_) failureNotice_();
    });
  });
  playbackOpen_ = playback_.Open(
      rate_, [this](int index) { PlaybackCallback(SoundMessage::PlaybackDone, index); });
  return playbackOpen_;
}

bool SoundStreams::OpenCaptureDevice() {
  capture_.SetFailureNotice([this] {
    window_.Post([this] {
      if (failureNotice_) failureNotice_();
    });
  });
  capture_.SetGapNotice([this](const InputGap& gap) { GapInInput(gap); });
  captureOpen_ = capture_.Open(
      rate_, [this](int index) { CaptureCallback(SoundMessage::CaptureData, index); });
  return captureOpen_;
}

void SoundStreams::OpenPlayback(int rate) {
  rate_ = rate;
  OpenPlaybackDevice();
  for (AudioBlock& b : playbackBuffers_) b.fill(0);
  // Without an output nothing can be sent (the station refuses Tx ON until one opens): the
  // operator must know before pressing it.
  if (!playbackOpen_) {
    controls_.MessageBox(kAudioInputTitle, "Cannot Open Audio Output Device");
    return;
  }
  playback_.Pause();
}

void SoundStreams::OpenCapture(int rate) {
  rate_ = rate;
  // The capture runs from start-up on, also when its device comes only later.
  captureRunning_ = true;
  if (!OpenCaptureDevice()) {
    controls_.MessageBox(kAudioInputTitle, "Cannot Open Audio Input Device");
    return;
  }
  for (AudioBlock& b : captureBuffers_) b.fill(0);
  QueueCaptureBuffers();
  StartCapture();
}

bool SoundStreams::ReopenCapture() {
  capture_.Close();
  {
    // The buffers go to the new device; the blocks still waiting in them are those of the one
    // that failed, and go with it.
    std::lock_guard lock(handOverMutex_);
    BufferQueue<Waiting, 2 * kStreamBuffers + 1> kept;
    for (; !waiting_.Empty(); waiting_.PopFront()) {
      if (waiting_.Front().index < 0) kept.PushBack(waiting_.Front());
    }
    waiting_ = kept;
  }
  if (!OpenCaptureDevice()) return false;
  QueueCaptureBuffers();
  if (captureRunning_) capture_.Start();
  return true;
}

bool SoundStreams::ReopenPlayback() {
  playback_.Close();
  playbackRunning_ = false;
  if (!OpenPlaybackDevice()) return false;
  playback_.Pause();
  return true;
}

void SoundStreams::QueueCaptureBuffers() {
  capture_.AddBuffer(0, captureBuffers_[0].data());
  capture_.AddBuffer(1, captureBuffers_[1].data());
}

void SoundStreams::CaptureCallback(SoundMessage message, int index) {
  if (message != SoundMessage::CaptureData) return;
  if (index != 0 && index != 1) return;
  CaptureBlockDone(index);
}

void SoundStreams::CaptureBlockDone(int index) {
  // Runs on the device's thread. The buffer is ours again until we queue it, so it is
  // copied whole first; then the card gets it back before the window has even looked.
  // The block and its ready mark change in one step: were they apart, a poll in between would
  // take this block under the previous block's mark and then find it marked once more.
  // A block that finds the hand-over still taken stays in its buffer, in order, and the buffer
  // goes back only once its block has taken the hand-over's place.
  bool postWake = false;
  bool requeue = true;
  {
    std::lock_guard lock(handOverMutex_);
    if (resettingThread_ == std::this_thread::get_id()) {
      // Handed back by a reset: the buffer holds the last block heard before the transmission
      // (or the view), or a block only partly filled. Analysed after Tx OFF it would paint that
      // block twice and put it into a running recording a second time.
    } else if (handOverReady_) {
      waiting_.PushBack(Waiting{index, 0});
      requeue = false;
      capturedBlocks_.fetch_add(1, std::memory_order_relaxed);
    } else {
      handOverBlock_ = captureBuffers_[index];
      handOverReady_ = true;
      capturedBlocks_.fetch_add(1, std::memory_order_relaxed);
      postWake = WakeWanted();
    }
  }
  if (requeue) capture_.AddBuffer(index, captureBuffers_[index].data());
  if (postWake) PostCaptureWake();
}

bool SoundStreams::WakeWanted() {
  const bool post = captureWake_ && !wakePosted_;
  wakePosted_ = wakePosted_ || post;
  return post;
}

void SoundStreams::GapInInput(const InputGap& gap) {
  bool postWake = false;
  if (gap.filled && gap.silentBlocks > 0) {
    std::lock_guard lock(handOverMutex_);
    std::int64_t blocks = gap.silentBlocks;
    if (!handOverReady_) {
      handOverBlock_.fill(0);
      handOverReady_ = true;
      postWake = WakeWanted();
      --blocks;
    }
    if (blocks > 0) {
      if (!waiting_.Empty() && waiting_.Back().index < 0) {
        waiting_.Back().silentBlocks += blocks;
      } else {
        waiting_.PushBack(Waiting{-1, blocks});
      }
    }
  }
  window_.Post([this, text = GapText(gap, rate_)] { controls_.Report(text); });
  if (postWake) PostCaptureWake();
}

void SoundStreams::PostCaptureWake() {
  // One wake at a time is enough: the poll collects the next block whatever woke it. The mark
  // is cleared before the poll runs, so a block handed over during the pass wakes it again.
  window_.Post([this] {
    {
      std::lock_guard lock(handOverMutex_);
      wakePosted_ = false;
    }
    captureWake_();
  });
}

bool SoundStreams::CollectInputBlock() {
  int released = -1;
  bool postWake = false;
  {
    std::lock_guard lock(handOverMutex_);
    if (!handOverReady_) return false;
    state_.InputBlock = handOverBlock_;
    state_.InputBlockReady = true;
    handOverReady_ = false;
    if (!waiting_.Empty()) {
      // The next block moves up: a buffer's, which then goes back to be filled, or silence.
      Waiting& next = waiting_.Front();
      if (next.index >= 0) {
        released = next.index;
        handOverBlock_ = captureBuffers_[released];
        waiting_.PopFront();
      } else {
        handOverBlock_.fill(0);
        if (--next.silentBlocks <= 0) waiting_.PopFront();
      }
      handOverReady_ = true;
      postWake = WakeWanted();
    }
  }
  if (released >= 0) capture_.AddBuffer(released, captureBuffers_[released].data());
  if (postWake) PostCaptureWake();
  return true;
}

void SoundStreams::PlaybackCallback(SoundMessage message, int index) {
  if (message != SoundMessage::PlaybackDone) return;
  if (index != 0 && index != 1) return;
  // The refill changes controls and the element queue, so it runs on the window's thread,
  // where it is one step between the handlers. TxActive is read there too, so a Tx OFF that
  // comes first stops the buffer from going round again.
  //
  // A Tx ON can also come first, over a running transmission (a beacon falling due while the
  // operator sends). It has queued both buffers with silence already; a refill of the earlier
  // transmission would overwrite one of those two lead blocks and start the new text one block
  // early. So each refill carries the transmission it was posted in, and one of an earlier
  // transmission is dropped.
  playedBuffers_.fetch_add(1, std::memory_order_relaxed);
  const std::uint32_t transmission = transmission_.load(std::memory_order_acquire);
  window_.Post([this, index, transmission] {
    if (transmission != transmission_.load(std::memory_order_relaxed)) return;
    if (state_.TxActive && refill_) refill_(index);
  });
}

void SoundStreams::QueueSilentBlocks() {
  // The silent lead opens a new transmission: refills still on their way to the window's
  // thread belong to the one before.
  transmission_.fetch_add(1, std::memory_order_release);
  for (int index : {0, 1}) {
    PreparePlaybackBuffer(index);
    playbackBuffers_[index].fill(0);
    QueuePlaybackBuffer(index);
  }
}

void SoundStreams::StartCapture() {
  captureRunning_ = true;
  if (!captureOpen_) return;
  capture_.Start();
}

void SoundStreams::ResetCapture() {
  captureRunning_ = false;
  if (!captureOpen_) return;
  {
    std::lock_guard lock(handOverMutex_);
    resettingThread_ = std::this_thread::get_id();
  }
  capture_.Reset();  // hands the queued buffers back on this thread before it returns
  std::lock_guard lock(handOverMutex_);
  resettingThread_ = std::thread::id();
}

void SoundStreams::PausePlayback() {
  playbackRunning_ = false;
  if (playbackOpen_) playback_.Pause();
}

void SoundStreams::RestartPlayback() {
  playbackRunning_ = true;
  if (playbackOpen_) playback_.Restart();
}

void SoundStreams::PreparePlaybackBuffer(int) {
  // The devices copy a block when it is queued; there is nothing to prepare.
}

void SoundStreams::QueuePlaybackBuffer(int index) {
  if (playbackOpen_) playback_.Write(index, playbackBuffers_[index].data());
}

}  // namespace tarnwick
