// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_window_thread.h"

#include <QMetaObject>

#include "window/handler_guard.h"

namespace tarnwick {

// Queues work to receiver_'s event loop, even from its own thread, so none runs inside Post.
void QtWindowThread::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      &receiver_,
      [this, work = std::move(work)] {
        // Read when the work runs, not in Post, which may be on another thread.
        if (controls_ == nullptr) {
          work();
        } else {
          RunGuarded(*controls_, work);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace tarnwick
