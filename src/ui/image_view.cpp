#include "ui/image_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace tarnwick {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::Attach(const PixelSurface* surface) {
  surface_ = surface;
  shownOnce_ = false;
  drawn_.assign(surface ? static_cast<size_t>(surface->Width()) * surface->Height() : 0, 0);
  update();
}

void ImageView::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

void ImageView::RefreshIfChanged() {
  if (surface_ == nullptr) return;
  if (!shownOnce_) {
    update();
    return;
  }
  // Pixels painted after a comparison and before its redraw are outside the part redrawn; the
  // next comparison finds them, as the surface has moved on since.
  if (surface_->Generation() == comparedGeneration_) return;
  comparedGeneration_ = surface_->Generation();
  const int width = surface_->Width();
  const std::uint32_t* now = surface_->Data();
  int left = width;
  int right = -1;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < surface_->Height(); ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    if (std::memcmp(now + row, drawn_.data() + row, sizeof(std::uint32_t) * width) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < left; ++x) {
      if (now[row + x] != drawn_[row + x]) left = x;
    }
    for (int x = width - 1; x > right; --x) {
      if (now[row + x] != drawn_[row + x]) right = x;
    }
  }
  if (top < 0) return;  // changed and changed back: nothing to draw
  update(WidgetAreaOf(QRect(QPoint(left, top), QPoint(right, bottom))));
}

QRect ImageView::WidgetAreaOf(const QRect& pixels) const {
  // Outwards: every widget pixel that shows a part of these surface pixels.
  const auto low = [this](int p) { return static_cast<int>(std::floor(p * zoom_)); };
  const auto high = [this](int p) { return static_cast<int>(std::ceil(p * zoom_)); };
  return QRect(QPoint(low(pixels.left()), low(pixels.top())),
               QPoint(high(pixels.right() + 1) - 1, high(pixels.bottom() + 1) - 1));
}

QRect ImageView::SurfacePixelsCovering(const QRect& area) const {
  const auto low = [this](int p) { return static_cast<int>(std::floor(p / zoom_)); };
  const auto high = [this](int p) { return static_cast<int>(std::ceil(p / zoom_)); };
  return QRect(QPoint(low(area.left()), low(area.top())),
               QPoint(high(area.right() + 1) - 1, high(area.bottom() + 1) - 1));
}

QRect ImageView::SurfacePixelsWithin(const QRect& area) const {
  // Inwards: only surface pixels drawn whole count as drawn.
  const auto low = [this](int p) { return static_cast<int>(std::ceil(p / zoom_)); };
  const auto high = [this](int p) { return static_cast<int>(std::floor(p / zoom_)); };
  const QRect pixels(QPoint(low(area.left()), low(area.top())),
                     QPoint(high(area.right() + 1) - 1, high(area.bottom() + 1) - 1));
  return pixels.intersected(QRect(0, 0, surface_->Width(), surface_->Height()));
}

void ImageView::paintEvent(QPaintEvent* event) {
  if (surface_ == nullptr) return;
  // The surface's pixels are 0xFFRRGGBB, which is the layout of QImage::Format_RGB32; the
  // image only borrows them for this paint.
  const QImage picture(reinterpret_cast<const uchar*>(surface_->Data()), surface_->Width(),
                       surface_->Height(), static_cast<qsizetype>(surface_->Width()) * 4,
                       QImage::Format_RGB32);
  QPainter painter(this);
  // Without the smoothing hint the painter samples the nearest pixel.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect bounds(0, 0, surface_->Width(), surface_->Height());
  for (const QRect& area : event->region()) {
    // Only the surface pixels under this part are magnified, not the whole picture.
    const QRect source = SurfacePixelsCovering(area).intersected(bounds);
    if (source.isEmpty()) continue;
    const QRectF target(source.x() * zoom_, source.y() * zoom_, source.width() * zoom_,
                        source.height() * zoom_);
    painter.drawImage(target, picture, QRectF(source));
  }
  const int width = surface_->Width();
  for (const QRect& area : event->region()) {
    const QRect pixels = SurfacePixelsWithin(area);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      const size_t start = static_cast<size_t>(y) * width + pixels.left();
      std::memcpy(drawn_.data() + start, surface_->Data() + start,
                  sizeof(std::uint32_t) * pixels.width());
    }
  }
  shownGeneration_ = surface_->Generation();
  shownOnce_ = true;
}

}  // namespace tarnwick
