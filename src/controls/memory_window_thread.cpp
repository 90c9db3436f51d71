// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/memory_window_thread.h"

#include <utility>

namespace tarnwick {

void MemoryWindowThread::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

int MemoryWindowThread::RunPending() {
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

std::size_t MemoryWindowThread::PendingCount() {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace tarnwick
