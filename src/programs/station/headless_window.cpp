// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/headless_window.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "controls/window_layout.h"
#include "station/station.h"
#include "window/handler_guard.h"
#include "window/handler_table.h"

namespace tarnwick {

HeadlessWindow::HeadlessWindow(std::ostream& log) {
  EchoMessageBoxes(log, "tarnwick: ");
  for (const layout::TimerLayout& t : layout::kTimers) {
    if (t.timer == layout::kHandOverTimer) continue;
    auto* timer = new QTimer(&context_);
    timer->setInterval(t.intervalMs);
    timer->setTimerType(t.precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    const Component c = t.timer;
    QObject::connect(timer, &QTimer::timeout, &context_, [this, c] { Dispatch(c); });
    timers_[static_cast<std::size_t>(c)] = timer;
  }
}

void HeadlessWindow::Attach(Station& station) {
  // Only the timers' events and the activation come without a screen: there is nobody to click
  // or type. Served by the same rows of the same table as on the window.
  for (const HandlerEntry<Station>& entry : HandlerTable<Station>()) {
    if (entry.event != WindowEvent::Timer && entry.event != WindowEvent::Activate) continue;
    handlers_[static_cast<std::size_t>(entry.component)] = [&station, h = entry.handler] {
      (station.*h)();
    };
  }
  station.Streams().SetCaptureWake([this] { WakeHandOverTimer(); });
}

void HeadlessWindow::Activate() {
  if (activated_) return;
  activated_ = true;
  QMetaObject::invokeMethod(
      &context_, [this] { Dispatch(Component::Form1); }, Qt::QueuedConnection);
}

void HeadlessWindow::SetEnabled(Component c, bool enabled) {
  if (c == layout::kHandOverTimer) {
    // No clock: the hand-over wakes it. Switched on, it looks once, as a clock's first tick
    // would, for a block that came while it was off; from the event loop, after the handler
    // that switched it on.
    if (enabled && !handOverOn_) {
      QMetaObject::invokeMethod(
          &context_, [this] { WakeHandOverTimer(); }, Qt::QueuedConnection);
    }
    handOverOn_ = enabled;
    return;
  }
  if (QTimer* timer = timers_[static_cast<std::size_t>(c)]) {
    // Enabling a running timer does not restart its interval.
    if (!enabled) {
      timer->stop();
    } else if (!timer->isActive()) {
      timer->start();
    }
    return;
  }
  MemoryControls::SetEnabled(c, enabled);
}

bool HeadlessWindow::IsEnabled(Component c) const {
  if (c == layout::kHandOverTimer) return handOverOn_;
  if (const QTimer* timer = timers_[static_cast<std::size_t>(c)]) return timer->isActive();
  return MemoryControls::IsEnabled(c);
}

void HeadlessWindow::CloseWindow() {
  QCoreApplication::exit(0);
}

const QTimer* HeadlessWindow::TimerOf(Component c) const {
  return timers_[static_cast<std::size_t>(c)];
}

void HeadlessWindow::Dispatch(Component c) {
  // A copy, so that a handler may replace itself while it runs.
  const std::function<void()> handler = handlers_[static_cast<std::size_t>(c)];
  if (handler) RunGuarded(*this, handler);
}

void HeadlessWindow::WakeHandOverTimer() {
  if (handOverOn_) Dispatch(layout::kHandOverTimer);
}

}  // namespace tarnwick
