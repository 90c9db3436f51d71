// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "controls/window_thread.h"

namespace tarnwick {

// The window's thread when there is no window: posted work waits in a list until the owner
// runs it, between the steps it drives itself.
class MemoryWindowThread : public WindowThread {
 public:
  void Post(std::function<void()> work) override;
  // Runs everything posted so far, and whatever that posts in turn. Returns how many ran.
  int RunPending();
  std::size_t PendingCount();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace tarnwick
