// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace tarnwick {

// Brings a piece of work from another thread onto the window's thread, where it runs as one
// step between the window's own handlers, in the order it was posted.
class WindowThread {
 public:
  virtual ~WindowThread() = default;
  // Safe to call from any thread.
  virtual void Post(std::function<void()> work) = 0;
};

}  // namespace tarnwick
