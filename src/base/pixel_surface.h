// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/rgb.h"

namespace tarnwick {

// A rectangle of surface pixels, both corners included; empty when right < left.
struct PixelArea {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool Empty() const { return right < left; }
};

// A picture the station paints pixel by pixel: 32-bit pixels 0xFFRRGGBB, row after row. The
// window shows it as it is; painting is plain memory writes, so every pixel is testable
// without a window. Allocated once, when the surface is made.
class PixelSurface {
 public:
  PixelSurface(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, kWhitePixel) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  void SetPixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::uint32_t pixel = Pack(c);
    pixels_[static_cast<size_t>(y) * width_ + x] = pixel;
    ++generation_;
    // No test for an empty area: it starts inside out, so that four plain minimums and
    // maximums keep a whole picture painted pixel by pixel (the recording viewer's) fast. Its
    // corners are 64-bit, so that the compiler knows a pixel's store cannot change them and
    // keeps them in registers through a loop of SetPixel.
    changedLeft_ = std::min<std::int64_t>(changedLeft_, x);
    changedRight_ = std::max<std::int64_t>(changedRight_, x);
    changedTop_ = std::min<std::int64_t>(changedTop_, y);
    changedBottom_ = std::max<std::int64_t>(changedBottom_, y);
    if (pixel != kWhitePixel) {
      inkLeft_ = std::min<std::int64_t>(inkLeft_, x);
      inkRight_ = std::max<std::int64_t>(inkRight_, x);
      inkTop_ = std::min<std::int64_t>(inkTop_, y);
      inkBottom_ = std::max<std::int64_t>(inkBottom_, y);
    }
  }
  Rgb Pixel(int x, int y) const { return Unpack(pixels_[static_cast<size_t>(y) * width_ + x]); }

  // Moves the whole picture one pixel to the left; the rightmost column keeps what it held.
  // Only what is not white moves: a white page scrolled is the same page, and a page that
  // holds a few characters at its right changes there and nowhere else.
  void ScrollLeftOne() {
    ++generation_;
    if (inkRight_ < inkLeft_) return;
    // The ink's old place and its new one, a column to the left; the rightmost column, kept,
    // is in both.
    const std::int64_t left = std::max<std::int64_t>(inkLeft_ - 1, 0);
    const std::int64_t last = std::min<std::int64_t>(inkRight_, width_ - 2);
    if (last >= left) {
      for (std::int64_t y = inkTop_; y <= inkBottom_; ++y) {
        std::uint32_t* row = &pixels_[static_cast<size_t>(y * width_ + left)];
        std::memmove(row, row + 1, sizeof(std::uint32_t) * static_cast<size_t>(last - left + 1));
      }
    }
    MarkChanged(left, inkTop_, inkRight_, inkBottom_);
    if (inkRight_ < width_ - 1) --inkRight_;
    inkLeft_ = left;
    if (inkRight_ < inkLeft_) NoInk();
  }

  void FillWhite() {
    std::fill(pixels_.begin(), pixels_.end(), kWhitePixel);
    ++generation_;
    MarkChanged(0, 0, width_ - 1, height_ - 1);
    NoInk();
  }

  const std::uint32_t* Data() const { return pixels_.data(); }
  // Grows by one with every change, so a viewer can tell whether to redraw.
  std::uint64_t Generation() const { return generation_; }

  // The part painted since the last call, for the one view that shows the surface: a slow
  // Hell column changes a pixel or two a block, and the screen need not take the rest again.
  // The view's bookkeeping, not the picture's, hence callable on a surface it may only read.
  PixelArea TakeChangedArea() const {
    const PixelArea area{static_cast<int>(changedLeft_), static_cast<int>(changedTop_),
                         static_cast<int>(changedRight_), static_cast<int>(changedBottom_)};
    changedLeft_ = changedTop_ = std::numeric_limits<int>::max();
    changedRight_ = changedBottom_ = -1;
    return area.Empty() ? PixelArea{} : area;
  }

  static constexpr std::uint32_t Pack(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
  }
  static constexpr Rgb Unpack(std::uint32_t p) {
    return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
               static_cast<std::uint8_t>(p)};
  }

 private:
  static constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t generation_ = 0;
  // The part painted since the view last took it (inside out when nothing was).
  mutable std::int64_t changedLeft_ = 0;
  mutable std::int64_t changedTop_ = 0;
  mutable std::int64_t changedRight_ = width_ - 1;
  mutable std::int64_t changedBottom_ = height_ - 1;
  // Where a pixel may not be white (inside out when none is): a new surface is white.
  std::int64_t inkLeft_ = std::numeric_limits<int>::max();
  std::int64_t inkTop_ = std::numeric_limits<int>::max();
  std::int64_t inkRight_ = -1;
  std::int64_t inkBottom_ = -1;

  void MarkChanged(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    changedLeft_ = std::min(changedLeft_, left);
    changedTop_ = std::min(changedTop_, top);
    changedRight_ = std::max(changedRight_, right);
    changedBottom_ = std::max(changedBottom_, bottom);
  }
  void NoInk() {
    inkLeft_ = inkTop_ = std::numeric_limits<int>::max();
    inkRight_ = inkBottom_ = -1;
  }
};

}  // namespace tarnwick
