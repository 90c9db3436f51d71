// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/engines/input_timeline.h"
#include "audio/engines/sample_ring.h"
#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"
#include "state/station_state.h"

namespace tarnwick {

// The block engine beneath a sound card's input, apart from the card itself so that it can be
// driven by hand. The card's real-time callback hands its samples to OnInput, which only puts
// them into a lock-free ring and says when the ring holds enough to finish the buffer being
// filled; a plain thread of ours then calls Service, which moves them into the queued buffers
// and announces each full one. So the callback never allocates, locks or waits, the
// announcements run where they may take their time, and the service thread wakes once a block.
//
// Service also keeps the input against the time that passes (InputTimeline): input lost while
// the station was held up is made up with silence of its length, put in where it is found, so
// that the pictures and the recording keep their time, and told through the gap notice.
class CaptureEngine {
 public:
  using BufferDone = CaptureDevice::BufferDone;
  using Time = InputTimeline::Time;

  // About 1.5 s of input, beside the station's own buffers: it holds what comes while the
  // station has not taken its blocks; only a station held up for longer loses samples.
  static constexpr std::size_t kRingSamples = 16384;

  // The time that passes, on a clock that runs on while the machine is suspended.
  static Time BootTime();

  explicit CaptureEngine(int sampleRate = kSampleRate);

  // Before the first Service: who is told of each finished buffer, and of each gap.
  void SetDone(BufferDone done);
  void SetGapNotice(GapNotice notice);
  // Before the first Service: the clock the input is kept against (tests set it).
  void SetClock(std::function<Time()> clock);

  // The card's real-time thread: the samples just recorded. Kept only while capturing; when
  // the ring is full the rest is lost, as on any card that nobody empties. Returns whether
  // Service has work now: a buffer is queued and the ring holds the rest of it.
  bool OnInput(const std::int16_t* samples, std::size_t count) noexcept;
  // The writing side: how many samples OnInput keeps now. A source that can hold back its
  // input (a sound server's connection) gives no more, and loses none to a full ring.
  std::size_t Room() const { return kRingSamples - ring_.Fill(); }

  // Our service thread: fills the queued buffers in queue order and announces each full one.
  // With no buffer queued the samples wait in the ring.
  void Service();

  // The CaptureDevice operations.
  void AddBuffer(int index, std::int16_t* samples);
  void Start();
  void Reset();

  bool IsCapturing() const { return capturing_.load(std::memory_order_acquire); }

 private:
  struct Queued {
    int index = 0;
    std::int16_t* samples = nullptr;
  };

  // With the lock held: a look at the input against the time, which may find a gap.
  void LookAtTheTime();
  // Moves the silence of a gap and what the ring holds into the queued buffers; announces each
  // full one, and the gap between them.
  void Collect(std::unique_lock<std::mutex>& lock);
  // Puts silence into the head buffer, and announces it when that fills it. False with none
  // queued.
  bool FillSilence();
  // Calls `done`, or the gap notice, with the lock released; Reset waits until it has returned.
  void Deliver(std::unique_lock<std::mutex>& lock, int index);
  void TellGap(std::unique_lock<std::mutex>& lock, const InputGap& gap);
  template <typename Call>
  void Announcing(std::unique_lock<std::mutex>& lock, const Call& call) {
    delivering_ = std::this_thread::get_id();
    lock.unlock();
    call();
    lock.lock();
    delivering_ = std::thread::id();
    delivered_.notify_all();
  }
  // With the lock held: how many samples the ring must hold before Service has work again.
  void PublishWanted();

  SampleRing<kRingSamples> ring_;
  std::atomic<bool> capturing_{false};
  // Samples the ring must hold before Service has work; read by the callback without a lock.
  std::atomic<std::size_t> wanted_{kRingSamples + 1};
  // Touched by both sides between publishing their news and reading the other's: the two
  // read-modify-writes of one word come in some order, and the later side sees all the earlier
  // one published. It does what a full fence there would, in a way ThreadSanitizer also sees.
  std::atomic<std::uint32_t> handshake_{0};

  std::mutex mutex_;  // the queue, the fill and the reading side of the ring
  std::condition_variable delivered_;
  BufferDone done_;
  GapNotice gapNotice_;
  std::function<Time()> clock_ = BootTime;
  InputTimeline timeline_;
  BufferQueue<Queued> queue_;
  std::size_t filled_ = 0;         // samples already in the buffer at the head of the queue
  std::int64_t gapToTell_ = 0;     // samples of a gap found and not yet told
  bool gapFilled_ = false;         // whether its silence goes in
  std::int64_t silenceToPut_ = 0;  // samples of its silence not yet in a buffer or told as blocks
  std::thread::id delivering_;
};

}  // namespace tarnwick
