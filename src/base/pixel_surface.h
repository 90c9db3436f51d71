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
    pixels_[static_cast<size_t>(y) * width_ + x] = Pack(c);
    ++generation_;
    // No test for an empty area: it starts inside out, so that four plain minimums and
    // maximums keep a whole picture painted pixel by pixel (the recording viewer's) fast. Its
    // corners are 64-bit, so that the compiler knows a pixel's store cannot change them and
    // keeps them in registers through a loop of SetPixel.
    changedLeft_ = std::min<std::int64_t>(changedLeft_, x);
    changedRight_ = std::max<std::int64_t>(changedRight_, x);
    changedTop_ = std::min<std::int64_t>(changedTop_, y);
    changedBottom_ = std::max<std::int64_t>(changedBottom_, y);
  }
  Rgb Pixel(int x, int y) const { return Unpack(pixels_[static_cast<size_t>(y) * width_ + x]); }

  // Moves the whole picture one pixel to the left; the rightmost column keeps what it held.
  void ScrollLeftOne() {
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = &pixels_[static_cast<size_t>(y) * width_];
      std::memmove(row, row + 1, sizeof(std::uint32_t) * (width_ - 1));
    }
    ++generation_;
    MarkWhole();
  }

  void FillWhite() {
    std::fill(pixels_.begin(), pixels_.end(), kWhitePixel);
    ++generation_;
    MarkWhole();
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

  void MarkWhole() {
    changedLeft_ = changedTop_ = 0;
    changedRight_ = width_ - 1;
    changedBottom_ = height_ - 1;
  }
};

}  // namespace tarnwick
