// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/startup_report.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace tarnwick {

namespace {

// Milliseconds since the kernel started this process (dynamic loading included), or -1. The
// start time in /proc has the resolution of the clock tick, 10 ms on most systems.
long long MillisecondsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  std::getline(in, stat);
  // The second field is the command in parentheses and may hold spaces; count after it.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields 3 to 21 come before the start time (field 22).
  for (int i = 3; i <= 21 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return -1;
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return -1;
  const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return nowMs - static_cast<long long>(startTicks) * 1000 / ticksPerSecond;
}

}  // namespace

StartupReport::StartupReport(QWidget& window) : window_(window) {
  if (std::getenv("TARNWICK_STARTUP_REPORT") == nullptr) return;
  QCoreApplication::instance()->installEventFilter(this);
}

bool StartupReport::eventFilter(QObject* watched, QEvent* event) {
  if (!reported_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == &window_) {
    reported_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // Told once this paint is over and flushed to the screen, from the next turn of the loop.
    QTimer::singleShot(0, this, [] {
      std::cerr << "tarnwick: first frame painted " << MillisecondsSinceProcessStart()
                << " ms after start" << std::endl;
    });
  }
  return false;
}

}  // namespace tarnwick
