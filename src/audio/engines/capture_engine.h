#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/engines/sample_ring.h"
#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"

namespace tarnwick {

// The block engine beneath a sound card's input, apart from the card itself so that it can be
// driven by hand. The card's real-time callback hands its samples to OnInput, which only puts
// them into a lock-free ring and says when the ring holds enough to finish the buffer being
// filled; a plain thread of ours then calls Service, which moves them into the queued buffers
// and announces each full one. So the callback never allocates, locks or waits, the
// announcements run where they may take their time, and the service thread wakes once a block.
class CaptureEngine {
 public:
  using BufferDone = CaptureDevice::BufferDone;

  // About 1.5 s of input: the service thread empties the ring once a block, so only a thread
  // stalled for more than a second loses samples.
  static constexpr std::size_t kRingSamples = 16384;

  // Before the first Service: who is told of each finished buffer.
  void SetDone(BufferDone done);

  // The card's real-time thread: the samples just recorded. Kept only while capturing; when
  // the ring is full the rest is lost, as on any card that nobody empties. Returns whether
  // Service has work now: the ring holds the rest of the buffer being filled (or, with none
  // queued, anything at all, which Service drops).
  bool OnInput(const std::int16_t* samples, std::size_t count) noexcept;

  // Our service thread: fills the queued buffers in queue order and announces each full one.
  // With no buffer queued the samples are lost, as they would be on the card.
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

  // Moves what the ring holds into the queued buffers; announces each full one.
  void Collect(std::unique_lock<std::mutex>& lock);
  // Calls `done` with the lock released; Reset waits until it has returned.
  void Deliver(std::unique_lock<std::mutex>& lock, int index);
  // With the lock held: how many samples the ring must hold before Service has work again.
  void PublishWanted();

  SampleRing<kRingSamples> ring_;
  std::atomic<bool> capturing_{false};
  // Samples the ring must hold before Service has work; read by the callback without a lock.
  std::atomic<std::size_t> wanted_{1};
  // Touched by both sides between publishing their news and reading the other's: the two
  // read-modify-writes of one word come in some order, and the later side sees all the earlier
  // one published. It does what a full fence there would, in a way ThreadSanitizer also sees.
  std::atomic<std::uint32_t> handshake_{0};

  std::mutex mutex_;  // the queue, the fill and the reading side of the ring
  std::condition_variable delivered_;
  BufferDone done_;
  BufferQueue<Queued> queue_;
  std::size_t filled_ = 0;  // samples already in the buffer at the head of the queue
  std::thread::id delivering_;
};

}  // namespace tarnwick
