#include "ui/image_view.h"

#include <QImage>
#include <QPainter>

namespace tarnwick {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::Attach(const PixelSurface* surface) {
  surface_ = surface;
  shownOnce_ = false;
  update();
}

void ImageView::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

void ImageView::RefreshIfChanged() {
  if (surface_ == nullptr) return;
  if (shownOnce_ && surface_->Generation() == shownGeneration_) return;
  update();
}

void ImageView::paintEvent(QPaintEvent*) {
  if (surface_ == nullptr) return;
  // The surface's pixels are 0xFFRRGGBB, which is the layout of QImage::Format_RGB32; the
  // image only borrows them for this paint.
  const QImage picture(reinterpret_cast<const uchar*>(surface_->Data()), surface_->Width(),
                       surface_->Height(), static_cast<qsizetype>(surface_->Width()) * 4,
                       QImage::Format_RGB32);
  QPainter painter(this);
  if (zoom_ == 1.0) {
    painter.drawImage(0, 0, picture);
  } else {
    // Without the smoothing hint the painter samples the nearest pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF target(0, 0, surface_->Width() * zoom_, surface_->Height() * zoom_);
    painter.drawImage(target, picture);
  }
  shownGeneration_ = surface_->Generation();
  shownOnce_ = true;
}

}  // namespace tarnwick
