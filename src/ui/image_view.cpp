#include "ui/image_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace tarnwick {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  // The view paints every pixel it covers, so the window behind it need not be drawn first: a
  // new Hell column then costs the screen that column, not the whole row of pictures under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::Attach(const PixelSurface* surface) {
  surface_ = surface;
  shownOnce_ = false;
  // All of it is drawn now, as it is now.
  if (surface != nullptr) {
    surface->TakeChangedArea();
    comparedGeneration_ = surface->Generation();
  }
  update();
}

void ImageView::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

bool ImageView::RefreshIfChanged() {
  if (surface_ == nullptr) return false;
  // What is asked for here counts as drawn. The redraw itself comes later and takes the pixels
  // as they are then, so a pixel painted in between is on the screen too, and is asked for
  // once more by the next look. (Counting at the redraw instead would miss the pixels that the
  // redraw never reaches: those cut by the view's edge at a fractional zoom, or under another
  // control; they would count as changed for ever and every block would redraw the whole
  // picture.)
  // A view never shown yet (the recording view's picture while the main view is up) is drawn
  // whole when it first shows; until then it costs nothing.
  if (surface_->Generation() == comparedGeneration_) return false;
  comparedGeneration_ = surface_->Generation();
  const PixelArea changed = surface_->TakeChangedArea();
  if (!shownOnce_) {
    update();
    return true;
  }
  if (changed.Empty()) return false;
  update(WidgetAreaOf(
      QRect(QPoint(changed.left, changed.top), QPoint(changed.right, changed.bottom))));
  return true;
}

QRect ImageView::WidgetAreaOf(const QRect& pixels) const {
  // Outwards: every widget pixel that shows a part of these surface pixels.
  const auto low = [this](int p) { return static_cast<int>(std::floor(p * zoom_)); };
  const auto high = [this](int p) { return static_cast<int>(std::ceil(p * zoom_)); };
  return QRect(QPoint(low(pixels.left()), low(pixels.top())),
               QPoint(high(pixels.right() + 1) - 1, high(pixels.bottom() + 1) - 1));
}

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Whatever the picture does not cover shows the window's background.
  const QRect pictureArea =
      surface_ == nullptr ? QRect()
                          : QRect(0, 0, static_cast<int>(std::ceil(surface_->Width() * zoom_)),
                                  static_cast<int>(std::ceil(surface_->Height() * zoom_)));
  for (const QRect& area : event->region().subtracted(QRegion(pictureArea)))
    painter.fillRect(area, palette().window());
  if (surface_ == nullptr) return;
  const int width = surface_->Width();
  const int height = surface_->Height();
  const std::uint32_t* pixels = surface_->Data();
  for (const QRect& area : event->region().intersected(QRegion(pictureArea))) {
    // Magnified here, nearest pixel by pixel centre, into a picture the size of the part:
    // the painter then only copies it. (Left to scale it, the painter hands the work to a pool
    // of threads, several wake-ups for a column of a few pixels.)
    const int w = area.width();
    const int h = area.height();
    column_.resize(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>(std::floor((area.left() + x + 0.5) / zoom_));
      column_[static_cast<size_t>(x)] = std::clamp(sx, 0, width - 1);
    }
    magnified_.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const int sy =
          std::clamp(static_cast<int>(std::floor((area.top() + y + 0.5) / zoom_)), 0, height - 1);
      const std::uint32_t* from = pixels + static_cast<size_t>(sy) * width;
      std::uint32_t* to = magnified_.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) to[x] = from[column_[static_cast<size_t>(x)]];
    }
    // The surface's pixels are 0xFFRRGGBB, which is the layout of QImage::Format_RGB32; the
    // image only borrows them for this paint.
    const QImage part(reinterpret_cast<const uchar*>(magnified_.data()), w, h,
                      static_cast<qsizetype>(w) * 4, QImage::Format_RGB32);
    painter.drawImage(area.topLeft(), part);
  }
  shownGeneration_ = surface_->Generation();
  shownOnce_ = true;
}

}  // namespace tarnwick
