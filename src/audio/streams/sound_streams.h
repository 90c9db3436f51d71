// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"
#include "controls/controls.h"
#include "controls/window_thread.h"
#include "state/station_state.h"

namespace tarnwick {

// How the station says a gap in its input: "Audio input: 61 s lost while the station was held
// up; filled with silence".
std::string GapText(const InputGap& gap, int sampleRate);

// What a sound device reports about one of its buffers.
enum class SoundMessage {
  Opened,
  Closed,
  CaptureData,   // a capture buffer is full
  PlaybackDone,  // a playback buffer has been played
};

// The circulation of the two capture and the two playback buffers.
//
// Capture: the device fills the queued buffers on its own thread; each full buffer is copied
// into the hand-over block and queued again at once, so the card always has the other buffer
// to fill while the window is busy. The hand-over wakes the window's thread, which collects
// the block when its receive poll runs. A block that arrives before the last was collected
// waits in its buffer, in order, and the buffer goes back to the card once its block has moved
// up: every block of the input is analysed, one pass each, and while the window is held up the
// card's input waits in the device, as long as it can be kept. A gap the device tells of (input
// lost while the station was held up) takes its place in that order as silent blocks, and is
// said once, with its length.
//
// Playback: a played buffer is announced on the device's thread and posted to the window's
// thread, where it is refilled and queued again, one refill as one step between the window's
// handlers. A buffer played while the station is not transmitting leaves the circulation
// until the next transmission queues both buffers with silence.
class SoundStreams {
 public:
  SoundStreams(StationState& state, Controls& controls, CaptureDevice& capture,
               PlaybackDevice& playback, WindowThread& window);
  // Closes both devices first: their threads write into our buffers and call back into us.
  ~SoundStreams();
  SoundStreams(const SoundStreams&) = delete;
  SoundStreams& operator=(const SoundStreams&) = delete;

  // Called with the index of each played buffer, on the window's thread, while transmitting.
  void SetRefill(std::function<void(int index)> refill) { refill_ = std::move(refill); }
  // Called on the window's thread after a captured block was handed over, so that the receive
  // poll runs when there is something to collect instead of looking on a clock. One call may
  // stand for several blocks. Set before the capture is opened.
  void SetCaptureWake(std::function<void()> wake) { captureWake_ = std::move(wake); }
  // Called on the window's thread, soon after a device said it has failed. Set before the
  // devices are opened.
  void SetFailureNotice(std::function<void()> notice) { failureNotice_ = std::move(notice); }

  void OpenPlayback(int rate);
  void OpenCapture(int rate);
  void QueueCaptureBuffers();
  void CaptureCallback(SoundMessage message, int index);
  void CaptureBlockDone(int index);
  void PlaybackCallback(SoundMessage message, int index);
  void QueueSilentBlocks();
  void StartCapture();
  void ResetCapture();
  void PausePlayback();
  void RestartPlayback();
  void PreparePlaybackBuffer(int index);
  void QueuePlaybackBuffer(int index);

  // Playback buffer `index`, for the refill to write into (window's thread only).
  AudioBlock& PlaybackBuffer(int index) { return playbackBuffers_[index]; }

  // Window's thread: when a captured block is waiting, copies it into `InputBlock` and sets
  // `InputBlockReady`. Returns whether it did.
  bool CollectInputBlock();

  bool CaptureIsOpen() const { return captureOpen_; }
  bool PlaybackIsOpen() const { return playbackOpen_; }

  // For the supervision of the devices, on the window's thread. Whether blocks are due: the
  // capture is started (not reset by a transmission or the recording view), the playback is
  // restarted (not paused); and how many have come since the devices were opened. A capture
  // source that waits for the station (a file) is never late.
  bool CaptureRunning() const { return captureRunning_; }
  bool PlaybackRunning() const { return playbackRunning_; }
  bool CaptureWaitsForTheStation() const { return capture_.WaitsForTheStation(); }
  std::uint64_t CapturedBlocks() const { return capturedBlocks_.load(std::memory_order_relaxed); }
  std::uint64_t PlayedBuffers() const { return playedBuffers_.load(std::memory_order_relaxed); }
  std::string CaptureFailure() const { return captureOpen_ ? capture_.Failure() : std::string(); }
  std::string PlaybackFailure() const {
    return playbackOpen_ ? playback_.Failure() : std::string();
  }
  // The output's audio is lost for the rest of the run (a WAV file that could not be written
  // is not written again): opening it again is of no use.
  bool PlaybackLostForGood() const { return !playback_.LostAudio().empty(); }
  // Close a device that failed (or never opened) and open it again, quietly; true when it is
  // open now. The capture then runs again if the station has it running; the playback comes
  // back paused with nothing queued, ready for the next transmission's silent lead.
  bool ReopenCapture();
  bool ReopenPlayback();
  // The operator chose another sound card (CaptureDevice::ChooseCard): true when the device
  // takes it and must be opened again to use it.
  bool ChooseCaptureCard(const std::string& word) { return capture_.ChooseCard(word); }
  bool ChoosePlaybackCard(const std::string& word) { return playback_.ChooseCard(word); }

 private:
  void PostCaptureWake();
  // On the device's thread: a gap in the input, between the block handed over last and the next.
  void GapInInput(const InputGap& gap);
  // With the hand-over's lock held: the window is to be woken for what has just been handed over.
  bool WakeWanted();
  bool OpenCaptureDevice();
  bool OpenPlaybackDevice();

  StationState& state_;
  Controls& controls_;
  CaptureDevice& capture_;
  PlaybackDevice& playback_;
  WindowThread& window_;
  std::function<void(int)> refill_;
  std::function<void()> captureWake_;

  std::function<void()> failureNotice_;

  int rate_ = 0;
  bool captureOpen_ = false;
  bool playbackOpen_ = false;
  bool captureRunning_ = false;
  bool playbackRunning_ = false;
  std::atomic<std::uint64_t> capturedBlocks_{0};
  std::atomic<std::uint64_t> playedBuffers_{0};

  // Which transmission the played buffers belong to: one more at each silent lead. Written on
  // the window's thread only; read by the device's thread when it posts a refill.
  std::atomic<std::uint32_t> transmission_{0};

  // Written by the device's thread between AddBuffer and the buffer's notification only.
  std::array<AudioBlock, 2> captureBuffers_{};
  std::array<AudioBlock, 2> playbackBuffers_{};

  // The hand-over from the capture thread to the window's thread.
  std::mutex handOverMutex_;
  AudioBlock handOverBlock_{};
  bool handOverReady_ = false;
  bool wakePosted_ = false;  // a wake is on its way to the window's thread
  // The thread inside ResetCapture, while it is there: the buffers it is handed back hold no
  // new block of the band.
  std::thread::id resettingThread_{};
  // After the block in the hand-over, oldest first: finished buffers whose blocks have not yet
  // moved into it, and runs of silent blocks standing for gaps between them. Each buffer is
  // followed by one run at most, and one may come first.
  struct Waiting {
    int index = -1;  // the buffer, or -1 for silence
    std::int64_t silentBlocks = 0;
  };
  BufferQueue<Waiting, 2 * kStreamBuffers + 1> waiting_;
};

}  // namespace tarnwick
