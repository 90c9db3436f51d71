// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/playback_engine.h"

#include <algorithm>

namespace tarnwick {

void PlaybackEngine::SetDone(BufferDone done) {
  std::lock_guard lock(mutex_);
  done_ = std::move(done);
}

bool PlaybackEngine::OnOutput(std::int16_t* samples, std::size_t count) noexcept {
  if (paused_.load(std::memory_order_acquire)) {
    std::fill(samples, samples + count, std::int16_t{0});
    return false;
  }
  // The silenced stretch is read before the samples: once they are taken, the service
  // thread may see the stretch played and forget it, and old tone would slip through.
  const std::uint64_t silenced = silenced_.load(std::memory_order_acquire);
  const std::uint64_t position = ring_.ReadPosition();
  const std::size_t n = ring_.Read(samples, count);
  const auto from = static_cast<std::uint32_t>(silenced >> 32);
  const auto span = static_cast<std::uint32_t>(silenced) - from;
  if (span != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<std::uint32_t>(position + i) - from < span) samples[i] = 0;
    }
  }
  // Nothing queued: the card plays silence until the next buffer comes.
  std::fill(samples + n, samples + count, std::int16_t{0});
  // Between taking the samples and reading where Service wants to be woken, as Service does
  // the other way round: one of the two always sees the other's news.
  handshake_.fetch_add(1, std::memory_order_acq_rel);
  return position + n >= wakeAt_.load(std::memory_order_relaxed);
}

void PlaybackEngine::Service() {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!queue_.Empty()) {
      const int index = queue_.Front();
      const Slot& slot = slots_[index];
      if (slot.fed < static_cast<std::size_t>(kBlockLength)) break;
      if (ring_.ReadPosition() < slot.start + kBlockLength) break;
      queue_.PopFront();
      lock.unlock();
      done_(index);  // no lock held: the refill it leads to writes the buffer again
      lock.lock();
    }
    // Once played, the silenced stretch is forgotten, long before its 32-bit ends could come
    // round again.
    if (silenceFrom_ != silenceUntil_ && ring_.ReadPosition() >= silenceUntil_) {
      silenceFrom_ = silenceUntil_ = 0;
      silenced_.store(0, std::memory_order_release);
    }
    TopUp();
    PublishWakePosition();
    // What the card took while the old position stood is looked at here.
    handshake_.fetch_add(1, std::memory_order_acq_rel);
    if (ring_.ReadPosition() < wakeAt_.load(std::memory_order_relaxed)) return;
  }
}

void PlaybackEngine::PublishWakePosition() {
  // The head buffer is announced once the card has taken its last sample. Nothing else needs
  // the service while playing: a top-up fills the ring to the lead, which holds all the head
  // and then the start of the next buffer, so the wake at the head's end comes while the ring
  // still has the next samples, and a buffer written meanwhile wakes the service itself.
  std::uint64_t wakeAt = ~std::uint64_t{0};
  if (!queue_.Empty() && slots_[queue_.Front()].fed == static_cast<std::size_t>(kBlockLength)) {
    wakeAt = slots_[queue_.Front()].start + kBlockLength;
  }
  wakeAt_.store(wakeAt, std::memory_order_relaxed);
}

void PlaybackEngine::TopUp() {
  std::size_t room = kLeadSamples - std::min(kLeadSamples, ring_.Fill());
  for (int i = 0; i < queue_.Size() && room > 0; ++i) {
    Slot& slot = slots_[queue_.At(i)];
    const std::size_t left = kBlockLength - slot.fed;
    if (left == 0) continue;
    if (slot.fed == 0) slot.start = ring_.WritePosition();
    const std::size_t n = ring_.Write(slot.samples.data() + slot.fed, std::min(room, left));
    slot.fed += n;
    room -= n;
    if (n < left) break;  // the next buffer may only follow this one whole
  }
}

bool PlaybackEngine::IsQueued(int index) {
  for (int i = 0; i < queue_.Size(); ++i) {
    if (queue_.At(i) == index) return true;
  }
  return false;
}

void PlaybackEngine::Write(int index, const std::int16_t* samples) {
  if (index < 0 || index >= kStreamBuffers || samples == nullptr) return;
  std::lock_guard lock(mutex_);
  Slot& slot = slots_[index];
  if (!IsQueued(index)) {
    std::copy(samples, samples + kBlockLength, slot.samples.begin());
    slot.fed = 0;
    queue_.PushBack(index);
    return;
  }
  // Still queued, so it is not queued twice. The samples in the ring can no longer be
  // changed; they go silent rather than let the old content through (a new transmission
  // starts with its own silence, not with the tail of the last one).
  std::copy(samples + slot.fed, samples + kBlockLength, slot.samples.begin() + slot.fed);
  if (slot.fed > 0) Silence(slot.start, slot.start + slot.fed);
}

void PlaybackEngine::Silence(std::uint64_t from, std::uint64_t until) {
  // The ring holds only queued buffers, one after the other, so a stretch still to be played
  // and a new one always join up.
  if (silenceFrom_ == silenceUntil_ || silenceUntil_ <= ring_.ReadPosition()) {
    silenceFrom_ = from;
    silenceUntil_ = until;
  } else {
    silenceFrom_ = std::min(silenceFrom_, from);
    silenceUntil_ = std::max(silenceUntil_, until);
  }
  silenced_.store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(silenceFrom_)) << 32 |
                      static_cast<std::uint32_t>(silenceUntil_),
                  std::memory_order_release);
}

}  // namespace tarnwick
