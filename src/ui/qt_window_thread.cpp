#include "ui/qt_window_thread.h"

#include <QMetaObject>

namespace tarnwick {

void QtWindowThread::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      &receiver_, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

}  // namespace tarnwick
