// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the tests that run Qt's event loop: Qt Core's alone, so that it serves a test with no
// QGuiApplication as well as one with a window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tarnwick::testing {

// Runs the event loop until `done` holds or `ms` have passed; returns whether it held.
template <class Condition>
bool WaitUntil(Condition done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace tarnwick::testing
