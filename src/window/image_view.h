// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/pixel_surface.h"

class QPainter;

namespace tarnwick {

// Shows a pixel surface that the station paints from the top-left corner, magnified by the
// window's zoom without smoothing, so that every pixel of the picture stays a sharp square. The
// station writes the pixels; the view only reads them on the window's thread, so it shows
// whole passes of the painting.
class ImageView : public QWidget {
 public:
  explicit ImageView(QWidget* parent);

  // The surface to show; nullptr shows nothing. The surface must outlive the view or be
  // detached first.
  void Attach(const PixelSurface* surface);
  const PixelSurface* Surface() const { return surface_; }
  void SetZoom(double zoom);

  // Schedules a redraw of the part of the surface that has changed since it was drawn: a slow
  // Hell column changes a pixel or two a block, and the screen need not take the rest again.
  // Returns whether it asked for a redraw.
  bool RefreshIfChanged();
  // Whether the surface has been painted since the last RefreshIfChanged looked.
  bool MayHaveChanged() const {
    return surface_ != nullptr && surface_->Generation() != comparedGeneration_;
  }
  // The surface's generation as last drawn on the screen.
  std::uint64_t ShownGeneration() const { return shownGeneration_; }

  // What a control lying beneath the view shows over the picture: `ink` (transparent where the
  // control shows nothing) drawn at `at`, in the view's coordinates, over the pixels of every
  // redraw that reaches it, as long as `owner` is not hidden. So a control that stands a pixel
  // into the picture looks as it did over it, and a redraw of the picture is the view's alone.
  void AddOverprint(const QWidget* owner, QImage ink, QPoint at);
  void ClearOverprints();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect WidgetAreaOf(const QRect& pixels) const;
  void DrawPart(QPainter& painter, const QRect& area);

  const PixelSurface* surface_ = nullptr;
  // The surface's pixels as last asked to be drawn; sized on attaching.
  std::vector<std::uint32_t> drawn_;
  std::uint64_t comparedGeneration_ = 0;  // the generation last asked to be drawn
  std::uint64_t shownGeneration_ = 0;
  bool shownOnce_ = false;
  double zoom_ = 1.0;
  struct Overprint {
    QPointer<const QWidget> owner;
    QImage ink;
    QPoint at;
  };
  std::vector<Overprint> overprints_;
  // Scratch for drawing a magnified part, kept between paints.
  std::vector<int> column_;
  std::vector<std::uint32_t> magnified_;
};

}  // namespace tarnwick
