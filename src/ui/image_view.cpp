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
  painter.drawImage(0, 0, picture);
  shownGeneration_ = surface_->Generation();
  shownOnce_ = true;
}

}  // namespace tarnwick
