// SPDX-License-Identifier: GPL-3.0-or-later
// The window's events: from each component to the handler installed for it.
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSlider>

#include "controls/window_layout.h"
#include "window/deep_hell_panel.h"
#include "window/image_view.h"
#include "window/main_window.h"
#include "window/radio_group.h"
#include "window/text_boxes/text_boxes.h"
#include "window/text_boxes/transmit_text_box.h"

namespace tarnwick {

namespace {

using K = ComponentKind;

// Which event each kind of component raises.
std::optional<WindowEvent> EventOfKind(ComponentKind kind) {
  switch (kind) {
    case K::Window:
      return WindowEvent::Activate;
    case K::Button:
    case K::OkButton:
    case K::CancelButton:
      return WindowEvent::Click;
    case K::MenuItem:
      return WindowEvent::MenuClick;
    case K::Timer:
      return WindowEvent::Timer;
    case K::Slider:
      return WindowEvent::PositionChanged;
    case K::RadioGroup:
      return WindowEvent::ItemClicked;
    case K::Edit:
    case K::Memo:
      return WindowEvent::KeyPress;
    default:
      return std::nullopt;
  }
}

}  // namespace

void MainWindow::ConnectEvents() {
  for (const layout::ComponentLayout& row : layout::kComponents) {
    const Component c = row.component;
    const Part& part = At(c);
    switch (row.kind) {
      case K::Button:
      case K::OkButton:
      case K::CancelButton:
        QObject::connect(static_cast<QAbstractButton*>(part.widget), &QAbstractButton::clicked,
                         this, [this, c] { Dispatch(c, WindowEvent::Click); });
        break;
      case K::MenuItem:
        if (part.menu == nullptr) {
          QObject::connect(part.action, &QAction::triggered, this,
                           [this, c] { Dispatch(c, WindowEvent::MenuClick); });
        }
        break;
      case K::Timer:
        QObject::connect(part.timer, &QTimer::timeout, this,
                         [this, c] { Dispatch(c, WindowEvent::Timer); });
        break;
      case K::Slider:
        // Any change of the position, by the operator or by the program: the shading follows
        // the slider however it moved.
        QObject::connect(static_cast<QSlider*>(part.widget), &QSlider::valueChanged, this,
                         [this, c] { Dispatch(c, WindowEvent::PositionChanged); });
        break;
      case K::RadioGroup:
        static_cast<RadioGroup*>(part.widget)->OnSelected([this, c](int) {
          Dispatch(c, WindowEvent::ItemClicked);
        });
        break;
      default:
        break;
    }
  }
}

bool MainWindow::OnEvent(Component c, WindowEvent event, std::function<void()> handler) {
  if (event == WindowEvent::KeyPress || EventOfKind(layout::KindOf(c)) != event) return false;
  if (event == WindowEvent::MenuClick && At(c).menu != nullptr) return false;
  handlers_[static_cast<size_t>(c)][static_cast<size_t>(event)] = std::move(handler);
  return true;
}

bool MainWindow::OnKeyPress(Component c, KeyPressHandler handler) {
  QWidget* widget = At(c).widget;
  if (auto* memo = dynamic_cast<StationMemo*>(widget)) {
    memo->SetKeyPress(std::move(handler));
    return true;
  }
  if (auto* edit = dynamic_cast<StationEdit*>(widget)) {
    edit->SetKeyPress(std::move(handler));
    return true;
  }
  if (auto* box = dynamic_cast<TransmitTextBox*>(widget)) {
    box->SetKeyPress(std::move(handler));
    return true;
  }
  return false;
}

void MainWindow::Dispatch(Component c, WindowEvent event) {
  // A copy, so that a handler may replace itself while it runs.
  const std::function<void()> handler =
      handlers_[static_cast<size_t>(c)][static_cast<size_t>(event)];
  if (handler) handler();
  // Whatever a handler painted is shown soon.
  RefreshSoon();
}

void MainWindow::WakeHandOverTimer() {
  if (IsEnabled(layout::kHandOverTimer)) Dispatch(layout::kHandOverTimer, WindowEvent::Timer);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) ScheduleFirstActivation();
  return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Without a window manager the window may never be activated; its first showing counts.
  ScheduleFirstActivation();
}

void MainWindow::ScheduleFirstActivation() {
  if (activationScheduled_) return;
  activationScheduled_ = true;
  // Start-up runs from the event loop, after the window is on the screen, so that its message
  // boxes stand over a window that is already drawn.
  QMetaObject::invokeMethod(
      this, [this] { Dispatch(Component::Form1, WindowEvent::Activate); }, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that the focused control did not take: Enter presses the OK button and Esc the Cancel
  // button of a panel that is shown.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PressPanelButton(true)) return;
    if (key == Qt::Key_Escape && PressPanelButton(false)) return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::PressPanelButton(bool okButton) {
  const ComponentKind wanted = okButton ? K::OkButton : K::CancelButton;
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind != wanted) continue;
    auto* button = static_cast<QAbstractButton*>(At(row.component).widget);
    if (button->isVisible() && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  return false;
}

void MainWindow::AttachSurface(Component image, const PixelSurface* surface) {
  if (ImageView* view = ImageOf(image)) view->Attach(surface);
}

ImageView* MainWindow::ImageOf(Component c) const {
  return layout::KindOf(c) == K::Image ? static_cast<ImageView*>(At(c).widget) : nullptr;
}

void MainWindow::RefreshImages() {
  bool redrawn = false;
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind == K::Image && !CoveredByDeepView(row.component) &&
        ImageOf(row.component)->RefreshIfChanged()) {
      redrawn = true;
    }
  }
  if (deepPanel_ != nullptr && deepPanel_->View()->RefreshIfChanged()) redrawn = true;
  // Only a redraw counts towards the limit, not a look that found nothing.
  if (redrawn) sinceRefresh_.start();
  refresh_.start(kIdleRefreshMs);
}

bool MainWindow::CoveredByDeepView(Component image) const {
  // The Hell display beneath the deep view is not looked at: what its blocks paint meanwhile
  // is gathered in its changed area and drawn when it is seen again. (Looked at, its page's
  // move every 14 blocks would be compared and copied row by row for nothing.)
  return image == Component::Image2 && deepPanel_ != nullptr && deepPanel_->isVisible();
}

void MainWindow::RefreshSoon() {
  // A block every few hundred milliseconds is shown in the same wake-up that analysed it: the
  // process then sleeps until the next block instead of waking again just to draw. Handlers
  // that come faster (a file replayed at speed, a burst of keys) are shown at most once per
  // kRefreshMs, the first at once and the rest when that time is up.
  // A handler that painted nothing (a played block's refill, a key) costs no redraw and no
  // wake-up later.
  bool painted = false;
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind == K::Image && !CoveredByDeepView(row.component) &&
        ImageOf(row.component)->MayHaveChanged()) {
      painted = true;
    }
  }
  if (deepPanel_ != nullptr && deepPanel_->View()->MayHaveChanged()) painted = true;
  if (!painted) return;
  const qint64 since = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kRefreshMs;
  if (since >= kRefreshMs) {
    RefreshImages();
  } else if (!refresh_.isActive() || refresh_.remainingTime() > kRefreshMs - since) {
    refresh_.start(static_cast<int>(kRefreshMs - since));
  }
}

}  // namespace tarnwick
