// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

namespace tarnwick {

// With TARNWICK_STARTUP_REPORT set in the environment, tells on stderr how long after the
// process started the station's window was first painted and handed to the screen:
//   tarnwick: first frame painted 412 ms after start
// so that start-up can be timed as an operator sees it, on any machine. Without it, nothing.
class StartupReport : public QObject {
 public:
  // Watches `window`, which must outlive this report.
  explicit StartupReport(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  bool reported_ = false;
};

}  // namespace tarnwick
