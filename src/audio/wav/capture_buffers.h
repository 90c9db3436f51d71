// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"

namespace tarnwick {

// The station's buffers in a stand-in for the card that fills them on a thread of its own: the
// queue they wait in, whether the station is taking blocks, and their hand-back. One lock keeps
// them, and the device keeps under the same lock whatever of its own the station's thread reads.
//
// A buffer is handed back with no lock held, since `done` queues it again; Reset waits for a
// hand-back under way, so that once it returns no buffer is being filled, unless Reset was
// called from that hand-back itself.
class CaptureBuffers {
 public:
  using Clock = std::chrono::steady_clock;
  using Lock = std::unique_lock<std::mutex>;

  // The station's thread.
  void Open(CaptureDevice::BufferDone done);
  void Add(int index, std::int16_t* samples);
  void Start();
  void Reset();
  // Closing: no buffer is filled again. The device then stops its thread.
  void Close();

  // The device's lock, and the waits of its thread under it.
  Lock Hold() const { return Lock(mutex_); }
  void Wait(Lock& lock) { wake_.wait(lock); }
  void WaitUntil(Lock& lock, Clock::time_point due) { wake_.wait_until(lock, due); }
  void WaitForClosing(Lock& lock) {
    wake_.wait(lock, [this] { return closing_; });
  }
  void Notify() { wake_.notify_all(); }

  // With the lock held.
  bool Capturing() const { return capturing_; }
  bool Closing() const { return closing_; }
  bool Empty() const { return queue_.Empty(); }
  // When the station last began taking blocks after a stop.
  Clock::time_point Started() const { return started_; }
  std::int64_t Delivered() const { return delivered_; }

  // The device's thread, with the lock held and a buffer queued: `fill` fills the first one
  // (the lock held), which is then handed back with the lock let go and taken again.
  template <typename Fill>
  void Deliver(Lock& lock, Fill&& fill) {
    const Queued head = queue_.Front();
    queue_.PopFront();
    fill(head.samples);
    ++delivered_;
    delivering_ = std::this_thread::get_id();
    lock.unlock();
    done_(head.index);
    lock.lock();
    delivering_ = std::thread::id();
    wake_.notify_all();
  }

 private:
  struct Queued {
    int index = 0;
    std::int16_t* samples = nullptr;
  };

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  CaptureDevice::BufferDone done_;
  BufferQueue<Queued> queue_;
  std::int64_t delivered_ = 0;
  bool capturing_ = false;
  Clock::time_point started_{};
  bool closing_ = false;
  std::thread::id delivering_;
};

}  // namespace tarnwick
