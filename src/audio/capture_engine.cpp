#include "audio/capture_engine.h"

#include <algorithm>

#include "core/station_state.h"

namespace tarnwick {

void CaptureEngine::SetDone(BufferDone done) {
  std::lock_guard lock(mutex_);
  done_ = std::move(done);
}

void CaptureEngine::OnInput(const std::int16_t* samples, std::size_t count) noexcept {
  if (!capturing_.load(std::memory_order_acquire)) return;
  ring_.Write(samples, count);
}

void CaptureEngine::Service() {
  std::unique_lock lock(mutex_);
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
  }
  // No lock of ours is held here: `done` queues each buffer again.
  for (; !handedBack.Empty(); handedBack.PopFront()) done_(handedBack.Front().index);
}

}  // namespace tarnwick
