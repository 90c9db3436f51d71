// The whole layout drawn at one zoom: fonts, places and pictures scaled together, so that the
// window fills a large screen and every component keeps its place relative to the others.
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/window_layout.h"
#include "ui/image_view.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"

namespace tarnwick {

namespace {

using K = ComponentKind;

// Below this a caption can no longer be read; the window scrolls instead.
constexpr double kSmallestZoom = 0.5;

}  // namespace

int MainWindow::Scaled(int pixels) const {
  return static_cast<int>(std::lround(pixels * zoom_));
}

void MainWindow::SetZoom(std::optional<double> fixed) {
  fixedZoom_ = fixed;
  if (fixed) {
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ApplyZoom(*fixed);
  } else {
    FitZoom();
  }
}

void MainWindow::FitZoom() {
  const QSize room = scrollArea_->size();
  const double zoom = std::min(static_cast<double>(room.width()) / layout::kContentWidth,
                               static_cast<double>(room.height()) / layout::kContentHeight);
  // A window too small even for the smallest zoom scrolls over the layout.
  const Qt::ScrollBarPolicy bars =
      zoom < kSmallestZoom ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  scrollArea_->setHorizontalScrollBarPolicy(bars);
  scrollArea_->setVerticalScrollBarPolicy(bars);
  ApplyZoom(std::max(kSmallestZoom, zoom));
}

void MainWindow::ApplyZoom(double zoom) {
  zoom_ = zoom;
  QFont font = this->font();
  font.setPointSizeF(layout::kFontPointSize * zoom);
  content_->setFont(font);
  content_->setFixedSize(Scaled(layout::kContentWidth), Scaled(layout::kContentHeight));
  for (const layout::ComponentLayout& row : layout::kComponents) {
    QWidget* widget = At(row.component).widget;
    QWidget* parent = row.parent == Component::Form1 ? content_ : At(row.parent).widget;
    if (widget == nullptr || parent == nullptr || widget->parentWidget() != parent) continue;
    // Each edge is rounded on its own, so that neighbours still meet without a gap.
    const int left = Scaled(row.x);
    const int top = Scaled(row.y);
    widget->setGeometry(left, top, Scaled(row.x + row.width) - left,
                        Scaled(row.y + row.height) - top);
    if (auto* group = dynamic_cast<RadioGroup*>(widget)) group->SetZoom(zoom);
    if (auto* image = dynamic_cast<ImageView*>(widget)) image->SetZoom(zoom);
  }
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind == K::Label) FitLabel(row.component);
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollArea_ && event->type() == QEvent::Resize && !fixedZoom_) FitZoom();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || restoredFrameSized_) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  // The layout's size is the window's outside, frame and title bar included; the frame is
  // known only once a window manager has put one round the window, and a manager may report
  // the frame of the maximised window first (no borders) and the restored one's a moment
  // later. So a restore looks a few times over a short while; once a frame has been seen,
  // later restores leave the size to the operator.
  for (int ms : {0, 100, 300, 700}) QTimer::singleShot(ms, this, [this] { SizeRestoredFrame(); });
}

void MainWindow::SizeRestoredFrame() {
  if (windowState() != Qt::WindowNoState || !isVisible()) return;
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  restoredFrameSized_ = true;
  const layout::ComponentLayout& form = layout::LayoutOf(Component::Form1);
  const QSize inside(form.width - frame.width(), form.height - frame.height());
  if (size() != inside) resize(inside);
}

}  // namespace tarnwick
