#include "audio/engines/capture_engine.h"

#include <algorithm>

#include "state/station_state.h"

namespace tarnwick {

void CaptureEngine::SetDone(BufferDone done) {
  std::lock_guard lock(mutex_);
  done_ = std::move(done);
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
  // With no buffer queued the input is dropped as it comes, as on a card nobody empties.
  wanted_.store(queue_.Empty() ? 1 : kBlockLength - filled_, std::memory_order_relaxed);
}

void CaptureEngine::Collect(std::unique_lock<std::mutex>& lock) {
  while (capturing_.load(std::memory_order_acquire)) {
    const std::size_t available = ring_.Available();
    if (available == 0) return;
    if (queue_.Empty()) {
      ring_.DiscardAll();
      return;
    }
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

void CaptureEngine::Deliver(std::unique_lock<std::mutex>& lock, int index) {
  delivering_ = std::this_thread::get_id();
  lock.unlock();
  done_(index);
  lock.lock();
  delivering_ = std::thread::id();
  delivered_.notify_all();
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
  // Whatever a callback left behind while we were stopped is older than this start.
  ring_.DiscardAll();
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
    PublishWanted();
  }
  // No lock of ours is held here: `done` queues each buffer again.
  for (; !handedBack.Empty(); handedBack.PopFront()) done_(handedBack.Front().index);
}

}  // namespace tarnwick
