// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/capture_engine.h"

#include <time.h>

#include <algorithm>

namespace tarnwick {

CaptureEngine::Time CaptureEngine::BootTime() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
}

CaptureEngine::CaptureEngine(int sampleRate) : timeline_(sampleRate) {}

void CaptureEngine::SetDone(BufferDone done) {
  std::lock_guard lock(mutex_);
  done_ = std::move(done);
}

void CaptureEngine::SetGapNotice(GapNotice notice) {
  std::lock_guard lock(mutex_);
  gapNotice_ = std::move(notice);
}

void CaptureEngine::SetClock(std::function<Time()> clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

bool CaptureEngine::OnInput(const std::int16_t* samples, std::size_t count) noexcept {
  if (!capturing_.load(std::memory_order_acquire)) return false;
  ring_.Write(samples, count);
  // Between publishing the samples and reading what Service wants, as Service does the other
  // way round: one of the two always sees the other's news, so no finished block is left
  // waiting for a wake that never comes.
  handshake_.fetch_add(1, std::memory_order_acq_rel);
  return ring_.Fill() >= wanted_.load(std::memory_order_relaxed);
}

void CaptureEngine::Service() {
  std::unique_lock lock(mutex_);
  for (;;) {
    LookAtTheTime();
    Collect(lock);
    PublishWanted();
    // Samples the callback wrote while the old figure stood are looked at here.
    handshake_.fetch_add(1, std::memory_order_acq_rel);
    if (!capturing_.load(std::memory_order_acquire) ||
        ring_.Available() < wanted_.load(std::memory_order_relaxed)) {
      return;
    }
  }
}

void CaptureEngine::PublishWanted() {
  // With no buffer queued the input waits in the ring until one is, and Service is not woken
  // for it; the silence of a gap goes into the next buffer queued as soon as input comes.
  std::size_t wanted = kBlockLength - filled_;
  if (queue_.Empty()) {
    wanted = kRingSamples + 1;
  } else if (silenceToPut_ > 0 || gapToTell_ > 0) {
    wanted = 1;
  }
  wanted_.store(wanted, std::memory_order_relaxed);
}

void CaptureEngine::LookAtTheTime() {
  if (!capturing_.load(std::memory_order_acquire) || gapToTell_ > 0) return;
  // Everything ever written into the ring has come; what the ring could not take has not.
  const std::int64_t lost = timeline_.Look(clock_(), ring_.WritePosition());
  if (lost <= 0) return;
  const std::int64_t longest =
      std::chrono::duration_cast<std::chrono::seconds>(kLongestSilentFill).count() * kSampleRate;
  gapToTell_ = lost;
  gapFilled_ = lost <= longest;
  // The silence goes in here, after the input that came before the gap (that is all the ring
  // holds once a held-up station runs again) and before the input that came after it.
  silenceToPut_ = gapFilled_ ? lost : 0;
}

void CaptureEngine::Collect(std::unique_lock<std::mutex>& lock) {
  while (capturing_.load(std::memory_order_acquire)) {
    if (gapToTell_ > 0 && (filled_ == 0 || silenceToPut_ == 0)) {
      // The buffer before the gap is finished: its whole blocks of silence go between it and
      // the next, the rest of its silence into the start of the next.
      const InputGap gap{gapToTell_, gapFilled_, silenceToPut_ / kBlockLength};
      silenceToPut_ -= gap.silentBlocks * kBlockLength;
      gapToTell_ = 0;
      TellGap(lock, gap);
      continue;
    }
    if (silenceToPut_ > 0) {
      if (!FillSilence()) return;
      if (filled_ == static_cast<std::size_t>(kBlockLength)) {
        const int index = queue_.Front().index;
        queue_.PopFront();
        filled_ = 0;
        Deliver(lock, index);
      }
      continue;
    }
    const std::size_t available = ring_.Available();
    if (available == 0 || queue_.Empty()) return;
    Queued& head = queue_.Front();
    const std::size_t room = kBlockLength - filled_;
    filled_ += ring_.Read(head.samples + filled_, std::min(available, room));
    if (filled_ < static_cast<std::size_t>(kBlockLength)) return;
    const int index = head.index;
    queue_.PopFront();
    filled_ = 0;
    Deliver(lock, index);
  }
}

bool CaptureEngine::FillSilence() {
  if (queue_.Empty()) return false;
  Queued& head = queue_.Front();
  const std::size_t n = static_cast<std::size_t>(
      std::min<std::int64_t>(silenceToPut_, static_cast<std::int64_t>(kBlockLength - filled_)));
  std::fill_n(head.samples + filled_, n, std::int16_t{0});
  filled_ += n;
  silenceToPut_ -= static_cast<std::int64_t>(n);
  return true;
}

void CaptureEngine::Deliver(std::unique_lock<std::mutex>& lock, int index) {
  Announcing(lock, [&] { done_(index); });
}

void CaptureEngine::TellGap(std::unique_lock<std::mutex>& lock, const InputGap& gap) {
  if (gapNotice_) Announcing(lock, [&] { gapNotice_(gap); });
}

void CaptureEngine::AddBuffer(int index, std::int16_t* samples) {
  if (index < 0 || index >= kStreamBuffers || samples == nullptr) return;
  std::lock_guard lock(mutex_);
  for (int i = 0; i < queue_.Size(); ++i) {
    if (queue_.At(i).index == index) return;  // a queued buffer is not queued twice
  }
  queue_.PushBack(Queued{index, samples});
  PublishWanted();
}

void CaptureEngine::Start() {
  std::lock_guard lock(mutex_);
  if (capturing_.load(std::memory_order_acquire)) return;
  // Whatever a callback left behind while we were stopped is older than this start, and the
  // time the capture stood still is no gap.
  ring_.DiscardAll();
  timeline_.Restart();
  capturing_.store(true, std::memory_order_release);
}

void CaptureEngine::Reset() {
  BufferQueue<Queued> handedBack;
  {
    std::unique_lock lock(mutex_);
    capturing_.store(false, std::memory_order_release);
    // A buffer being announced right now is the card's last: let it finish, so that after
    // Reset returns no announcement is still on its way.
    const std::thread::id self = std::this_thread::get_id();
    delivered_.wait(lock, [&] { return delivering_ == std::thread::id() || delivering_ == self; });
    ring_.DiscardAll();
    handedBack = queue_;
    queue_.Clear();
    filled_ = 0;
    // A gap not yet filled in goes with the input around it: the station is not listening.
    gapToTell_ = silenceToPut_ = 0;
    PublishWanted();
  }
  // No lock of ours is held here: `done` queues each buffer again.
  for (; !handedBack.Empty(); handedBack.PopFront()) done_(handedBack.Front().index);
}

}  // namespace tarnwick
