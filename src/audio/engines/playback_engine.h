// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "audio/engines/sample_ring.h"
#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"
#include "state/station_state.h"

namespace tarnwick {

// The block engine beneath a sound card's output, apart from the card so that it can be
// driven by hand. A plain thread of ours calls Service when there is work: it keeps a lead of
// the queued buffers' samples in a lock-free ring and announces each buffer whose last sample
// the card has taken. The card's real-time callback calls OnOutput, which only takes samples
// from the ring, or plays silence while paused or when nothing is queued, and says when the
// service is wanted: a buffer played to its end.
//
// The card's stream never stops: pausing is silence from the callback while the ring and the
// queue keep what they hold, so a pause loses nothing and a restart goes on where it stopped.
// A paused or empty engine never asks for the service, so a receiving station's output costs
// nothing but the card's own callbacks.
class PlaybackEngine {
 public:
  using BufferDone = PlaybackDevice::BufferDone;

  // The lead kept in the ring, about 557 ms: a whole buffer and half of the next. The service
  // wakes when the card has played a buffer to its end; the ring then still holds the next
  // half block, more than a callback of the card's (half a block), and the service tops it up
  // long before that is played.
  static constexpr std::size_t kLeadSamples = kBlockLength + kBlockLength / 2;
  static constexpr std::size_t kRingSamples = 8192;
  static_assert(kLeadSamples <= kRingSamples);

  // Before the first Service: who is told of each played buffer.
  void SetDone(BufferDone done);

  // The card's real-time thread: `count` samples to play next. Returns whether Service has
  // work now.
  bool OnOutput(std::int16_t* samples, std::size_t count) noexcept;

  // Our service thread: announces the buffers the card has played, in queue order, then tops
  // the ring up from the queued buffers.
  void Service();

  // The PlaybackDevice operations. A Write of a buffer that is still queued replaces its
  // samples that have not reached the ring yet and silences those that have (at most the
  // lead), so nothing of the old content is heard after the Write.
  void Write(int index, const std::int16_t* samples);
  void Pause() { paused_.store(true, std::memory_order_release); }
  void Restart() { paused_.store(false, std::memory_order_release); }

  bool IsPaused() const { return paused_.load(std::memory_order_acquire); }

 private:
  struct Slot {
    AudioBlock samples{};
    std::size_t fed = 0;      // samples already given to the ring
    std::uint64_t start = 0;  // ring position of its first sample, once any was given
  };

  bool IsQueued(int index);
  // Plays the ring's samples at positions [from, until) as silence.
  void Silence(std::uint64_t from, std::uint64_t until);
  void TopUp();
  // With the lock held: the ring position whose playing gives Service work again.
  void PublishWakePosition();

  SampleRing<kRingSamples> ring_;
  std::atomic<bool> paused_{true};
  // The silenced ring positions, low 32 bits of each end packed into one word so that the
  // callback reads a consistent pair without a lock: from << 32 | until.
  std::atomic<std::uint64_t> silenced_{0};
  // Once the card has read up to here, Service has work (no work: the largest position).
  std::atomic<std::uint64_t> wakeAt_{~std::uint64_t{0}};
  // Touched by both sides between publishing their news and reading the other's: the two
  // read-modify-writes of one word come in some order, and the later side sees all the earlier
  // one published. It does what a full fence there would, in a way ThreadSanitizer also sees.
  std::atomic<std::uint32_t> handshake_{0};

  std::mutex mutex_;  // everything below, and the writing side of the ring
  BufferDone done_;
  std::array<Slot, kStreamBuffers> slots_{};
  BufferQueue<int> queue_;  // queued buffers in play order; only the head is ever part-played
  std::uint64_t silenceFrom_ = 0;
  std::uint64_t silenceUntil_ = 0;
};

}  // namespace tarnwick
