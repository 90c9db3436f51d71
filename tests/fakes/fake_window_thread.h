#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "core/window_thread.h"

namespace tarnwick::testing {

// The window's thread in a test: posted work waits until the test runs it.
class FakeWindowThread : public WindowThread {
 public:
  void Post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  // Runs everything posted so far, and whatever that posts in turn. Returns how many ran.
  int RunPending() {
    int ran = 0;
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return ran;
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      work();
      ++ran;
    }
  }
  std::size_t PendingCount() {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace tarnwick::testing
