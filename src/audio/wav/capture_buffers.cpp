// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/capture_buffers.h"

#include <utility>

namespace tarnwick {

void CaptureBuffers::Open(CaptureDevice::BufferDone done) {
  std::lock_guard lock(mutex_);
  done_ = std::move(done);
  closing_ = false;
}

void CaptureBuffers::Add(int index, std::int16_t* samples) {
  if (index < 0 || index >= kStreamBuffers || samples == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < queue_.Size(); ++i) {
      if (queue_.At(i).index == index) return;
    }
    queue_.PushBack(Queued{index, samples});
  }
  wake_.notify_all();
}

void CaptureBuffers::Start() {
  {
    std::lock_guard lock(mutex_);
    if (!capturing_) started_ = Clock::now();
    capturing_ = true;
  }
  wake_.notify_all();
}

void CaptureBuffers::Reset() {
  BufferQueue<Queued> handedBack;
  {
    std::unique_lock lock(mutex_);
    capturing_ = false;
    const std::thread::id self = std::this_thread::get_id();
    wake_.wait(lock, [&] { return delivering_ == std::thread::id() || delivering_ == self; });
    handedBack = queue_;
    queue_.Clear();
  }
  wake_.notify_all();
  // No lock of ours is held here: `done` queues each buffer again.
  for (; !handedBack.Empty(); handedBack.PopFront()) done_(handedBack.Front().index);
}

void CaptureBuffers::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    capturing_ = false;
    queue_.Clear();
  }
  wake_.notify_all();
}

}  // namespace tarnwick
