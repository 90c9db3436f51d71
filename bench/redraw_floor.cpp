// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the idle station's share of a core: the least that any Qt Widgets program
// costs for the station's smallest steady work on the screen. A thread of its own wakes once a
// block (371.5 ms) and hands over to the window's thread, as the capture does; the window
// scrolls a strip the size of the spectrum strip at the zoom that fits a 1280 x 800 screen
// (57 x 489 pixels), paints its new column and redraws it. No analysis, no Hell page, no
// labels. scripts/performance-report.sh measures it beside the station on the same X server,
// with X11 shared memory off as the station has it.
//   redraw_floor [--no-redraw]   (--no-redraw: the hand-overs alone)
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

class StripWindow : public QWidget {
 public:
  explicit StripWindow(bool redraw) : redraw_(redraw) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    strip_.fill(Qt::white);
    resize(1200, 700);
  }

  // One block: the strip moves one pixel to the left and gains a column of shades.
  void Block() {
    for (int y = 0; y < strip_.height(); ++y) {
      auto* row = reinterpret_cast<quint32*>(strip_.scanLine(y));
      std::memmove(row, row + 1, sizeof(quint32) * (strip_.width() - 1));
      row[strip_.width() - 1] = 0xFF000000u | ((blocks_ * 37 + y) & 0xFF) * 0x010101u;
    }
    ++blocks_;
    if (redraw_) update(QRect(kStripPlace, strip_.size()));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& area : event->region().subtracted(QRect(kStripPlace, strip_.size())))
      painter.fillRect(area, palette().window());
    painter.drawImage(kStripPlace, strip_);
  }

 private:
  static constexpr QPoint kStripPlace{1100, 100};
  bool redraw_;
  QImage strip_{57, 489, QImage::Format_RGB32};
  int blocks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool redraw = !(argc > 1 && std::string_view(argv[1]) == "--no-redraw");
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication application(argc, argv);
  StripWindow window(redraw);
  window.show();
  std::atomic<bool> stopping{false};
  std::thread blocks([&] {
    auto due = std::chrono::steady_clock::now();
    while (!stopping.load()) {
      due += std::chrono::microseconds(371519);  // 4096 samples at 11025 samples/s
      std::this_thread::sleep_until(due);
      QMetaObject::invokeMethod(&window, [&window] { window.Block(); }, Qt::QueuedConnection);
    }
  });
  const int status = QApplication::exec();
  stopping.store(true);
  blocks.join();
  return status;
}
