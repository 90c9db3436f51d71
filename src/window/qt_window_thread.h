// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "controls/controls.h"
#include "controls/window_thread.h"

namespace tarnwick {

// The window's thread as Qt has it: posted work runs from the event loop of the thread that
// made this object, one piece at a time between the window's own events, in posting order.
class QtWindowThread final : public WindowThread {
 public:
  QtWindowThread() = default;
  void Post(std::function<void()> work) override;
  // Where an error escaping posted work (a refill) is shown, so that it cannot end the
  // station; set before any work is posted.
  void ShowErrorsIn(Controls* controls) { controls_ = controls; }

 private:
  QObject receiver_;              // lives on the window's thread; posted work is delivered to it
  Controls* controls_ = nullptr;  // the window's thread only
};

}  // namespace tarnwick
