// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick {

// Each stream circulates two buffers, index 0 and 1; the devices accept no other index.
inline constexpr int kStreamBuffers = 2;

// Called on a thread of a device when it has just failed (see Failure()), so that the station
// acts at once rather than at its next look.
using FailureNotice = std::function<void()>;

// Input that never reached the station: lost while the station was held up (stopped, the
// machine suspended or too busy) for longer than the card or the sound server could keep it.
struct InputGap {
  std::int64_t lostSamples = 0;
  // Whether silence stands for it: the device has put silence at the end of the buffer announced
  // last and at the start of the next, and `silentBlocks` whole blocks of silence belong between
  // the two. A gap longer than kLongestSilentFill is not filled: the input goes on from now.
  bool filled = true;
  std::int64_t silentBlocks = 0;
};
using GapNotice = std::function<void(const InputGap&)>;
// Ten minutes of silence are analysed and recorded within a moment; a day of them would fill a
// recording with nothing and hold the window up.
inline constexpr std::chrono::minutes kLongestSilentFill{10};

// The sound card's input, as the block circulation needs it: buffers of one block each are
// queued, filled in queue order, and each finished buffer is announced by its index.
//
// `done(index)` is called on a thread of the device (never the real-time audio thread), or,
// during Reset, on the caller's thread. The device holds no lock of its own while it calls
// `done`, so `done` may queue the buffer again.
class CaptureDevice {
 public:
  using BufferDone = std::function<void(int index)>;
  virtual ~CaptureDevice() = default;

  // Opens the input for 16-bit mono at `sampleRate`. False when it cannot be opened.
  virtual bool Open(int sampleRate, BufferDone done) = 0;
  // Appends a buffer of `samples` (one block) to the queue. The device writes into it from
  // its own thread until it hands it back through `done`. While none is queued a card's input
  // waits as long as the card or the sound server can keep it.
  virtual void AddBuffer(int index, std::int16_t* samples) = 0;
  // Begins, or resumes, filling the queued buffers. Harmless while already capturing.
  virtual void Start() = 0;
  // Stops filling and hands every queued buffer back as finished, each through `done`, in
  // queue order, before returning. The unfilled part of a buffer keeps its old samples.
  // Not to be called from inside `done`.
  virtual void Reset() = 0;
  // Stops the device for good: once it returns, no `done` is running or will come, so the
  // owner of the buffers and of `done` may go away. Harmless when never opened.
  virtual void Close() = 0;
  // True for a source that can wait for the station as long as it takes, as a file can, and so
  // is never late. A sound card's input waits for the station's buffers only as long as the
  // card's ring and the sound server can keep it; what is lost beyond that is a gap.
  virtual bool WaitsForTheStation() const { return false; }
  // Why the open device stopped working (its stream failed, or ended by itself: a sound card
  // unplugged, a sound server gone), or empty while it works. Any thread. The device is then of
  // no more use until it is closed and opened again.
  virtual std::string Failure() const { return {}; }
  // Set before Open: who is told when Failure() has just become non-empty.
  virtual void SetFailureNotice(FailureNotice) {}
  // Set before Open: who is told of a gap in the input, on the thread that calls `done`, between
  // the announcements of the buffers before and after it. A file has no gaps.
  virtual void SetGapNotice(GapNotice) {}
  // A sound card's input takes the card `word` names (by name or number, empty for the default)
  // from its next Open on. True when that is another card than it had: an open input must then
  // be opened again to use it. False for an input that is no card (a file), which stays as it is.
  virtual bool ChooseCard(const std::string&) { return false; }
};

// The sound card's output: buffers of one block each are queued and played in queue order,
// and each played buffer is announced by its index.
class PlaybackDevice {
 public:
  using BufferDone = std::function<void(int index)>;
  virtual ~PlaybackDevice() = default;

  // Opens the output for 16-bit mono at `sampleRate`, paused. False when it cannot.
  virtual bool Open(int sampleRate, BufferDone done) = 0;
  // Copies one block and queues it as buffer `index`. A buffer already in the queue is not
  // queued twice: its content is replaced where it has not yet been played.
  virtual void Write(int index, const std::int16_t* samples) = 0;
  // Halts and resumes playback; queued buffers stay queued, nothing is dropped.
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // As for the capture device: no `done` runs or comes after it returns.
  virtual void Close() = 0;
  // After Close: empty, or one sentence when played audio was lost on the way out (a file
  // that could not be written to the end).
  virtual std::string LostAudio() const { return {}; }
  // As for the capture device: why the open output stopped working, or empty while it works
  // (a file that can no longer be written is such a failure too).
  virtual std::string Failure() const { return {}; }
  virtual void SetFailureNotice(FailureNotice) {}
  // As for the capture device: the card from the next Open or transmission on.
  virtual bool ChooseCard(const std::string&) { return false; }
};

}  // namespace tarnwick
