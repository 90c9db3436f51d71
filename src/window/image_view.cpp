// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/image_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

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
    drawn_.assign(surface->Data(),
                  surface->Data() + static_cast<size_t>(surface->Width()) * surface->Height());
    surface->TakeChangedArea();
    comparedGeneration_ = surface->Generation();
  } else {
    drawn_.clear();
  }
  update();
}

void ImageView::AddOverprint(const QWidget* owner, QImage ink, QPoint at) {
  const QRect area(at, ink.size());
  overprints_.push_back(Overprint{owner, std::move(ink), at});
  update(area);
}

void ImageView::ClearOverprints() {
  for (const Overprint& overprint : overprints_) update(QRect(overprint.at, overprint.ink.size()));
  overprints_.clear();
}

void ImageView::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

bool ImageView::RefreshIfChanged() {
  if (surface_ == nullptr) return false;
  // What is asked for here counts as drawn. The redraw itself comes later and takes the pixels
  // as they are then, so a pixel painted in between is on the screen too; if it differs from
  // what was counted, the next look draws it once more. (Counting at the redraw instead would
  // miss the pixels that the redraw never reaches: those cut by the view's edge at a
  // fractional zoom, or under another control; they would count as changed for ever and every
  // block would redraw the whole picture.)
  // A view never shown yet (the recording view's picture while the main view is up) is drawn
  // whole when it first shows; until then it costs nothing.
  if (surface_->Generation() == comparedGeneration_) return false;
  comparedGeneration_ = surface_->Generation();
  const PixelArea painted = surface_->TakeChangedArea();
  if (!shownOnce_) {
    std::memcpy(drawn_.data(), surface_->Data(), sizeof(std::uint32_t) * drawn_.size());
    update();
    return true;
  }
  if (painted.Empty()) return false;
  // Only the painted area is looked at (a new Hell column is one column of the page; a page
  // scrolled, the part of it that is not white), and within it only what differs from the
  // screen is redrawn: a column painted in the colour it had (white, on a quiet band with the
  // noise below the threshold) costs the screen nothing.
  const int width = surface_->Width();
  const std::uint32_t* now = surface_->Data();
  const size_t span = static_cast<size_t>(painted.right - painted.left + 1);
  int left = painted.right + 1;
  int right = painted.left - 1;
  int top = -1;
  int bottom = -1;
  for (int y = painted.top; y <= painted.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    if (std::memcmp(now + row + painted.left, drawn_.data() + row + painted.left,
                    sizeof(std::uint32_t) * span) == 0) {
      continue;
    }
    if (top < 0) top = y;
    bottom = y;
    for (int x = painted.left; x < left; ++x) {
      if (now[row + x] != drawn_[row + x]) left = x;
    }
    for (int x = painted.right; x > right; --x) {
      if (now[row + x] != drawn_[row + x]) right = x;
    }
  }
  if (top < 0) return false;
  for (int y = top; y <= bottom; ++y) {
    const size_t start = static_cast<size_t>(y) * width + left;
    std::memcpy(drawn_.data() + start, now + start, sizeof(std::uint32_t) * (right - left + 1));
  }
  update(WidgetAreaOf(QRect(QPoint(left, top), QPoint(right, bottom))));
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
  if (surface_ != nullptr) {
    // Each part clipped to itself: under the clip of a region of several rectangles (a control
    // laid a pixel over the picture cuts one out, as the Speed group does at the top right of
    // the Hell display's place) the raster engine gives up its plain copy and fills the part
    // scan line by scan line on its pool of threads, waking eight of them three times a block
    // (the deep view's picture, whose top rows always meet it, then cost the idle station
    // twice as much as the Hell display).
    for (const QRect& area : event->region().intersected(QRegion(pictureArea))) {
      painter.setClipRect(area);
      DrawPart(painter, area);
    }
    painter.setClipping(false);
    shownGeneration_ = surface_->Generation();
    shownOnce_ = true;
  }
  for (const Overprint& overprint : overprints_) {
    if (overprint.owner == nullptr || overprint.owner->isHidden()) continue;
    if (event->region().intersects(QRect(overprint.at, overprint.ink.size())))
      painter.drawImage(overprint.at, overprint.ink);
  }
}

void ImageView::DrawPart(QPainter& painter, const QRect& area) {
  // Magnified here, nearest pixel by pixel centre, into a picture the size of the part: the
  // painter then only copies it. (Left to scale it, the painter hands the work to a pool of
  // threads, several wake-ups for a column of a few pixels.)
  const int width = surface_->Width();
  const int height = surface_->Height();
  const std::uint32_t* pixels = surface_->Data();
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
  // The surface's pixels are 0xFFRRGGBB, which is the layout of QImage::Format_RGB32; the image
  // only borrows them for this paint.
  const QImage part(reinterpret_cast<const uchar*>(magnified_.data()), w, h,
                    static_cast<qsizetype>(w) * 4, QImage::Format_RGB32);
  // Clipped to the part, the painter copies its rows into the window here, on this thread.
  // Without a clip of its own it blended them span by span and shared the spans out to the
  // toolkit's pool of threads: a Hell column of a few pixels woke several pooled threads each
  // block (measured: about 6 pooled wake-ups a second on an idle station, none so).
  painter.setClipRect(area);
  painter.drawImage(area.topLeft(), part);
}

}  // namespace tarnwick
