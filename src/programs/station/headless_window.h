// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <ostream>

#include "controls/component.h"
#include "controls/memory_controls.h"

namespace tarnwick {

class Station;

// The station's window where there is no screen: the window in memory, whose six timers tick
// on the event loop of a plain QCoreApplication as the window's own do (the same intervals, the
// keyed ident's timer precise, the receive poll woken by each captured block rather than by a
// clock), and whose events are served by the station's handlers through the window's own
// handler table. What a box would say is one line on `log`; nothing is painted. It needs no
// display and no platform plugin: only Qt Core's event loop and timers.
class HeadlessWindow final : public MemoryControls {
 public:
  explicit HeadlessWindow(std::ostream& log);

  // Serves the window's events with `station`'s handlers, as the window's handler table wires
  // them, and wakes the receive poll at each captured block. `station` must outlive the events.
  void Attach(Station& station);
  // The window's first activation: start-up runs from the event loop once it turns, as it runs
  // on the window once the window is on the screen.
  void Activate();

  void SetEnabled(Component c, bool enabled) override;
  bool IsEnabled(Component c) const override;
  // Closing the window ends the event loop, and with it the program, as on the screen.
  void CloseWindow() override;

  // For tests: the timer behind a timer component (none for the receive poll, which has no
  // clock).
  const QTimer* TimerOf(Component c) const;

 private:
  void Dispatch(Component c);
  // The capture hand-over's wake of the receive poll: its event runs while the poll is on.
  void WakeHandOverTimer();

  QObject context_;  // the work queued to the event loop belongs to it
  std::array<QTimer*, kComponentCount> timers_{};
  std::array<std::function<void()>, kComponentCount> handlers_{};
  bool handOverOn_ = false;
  bool activated_ = false;
};

}  // namespace tarnwick
