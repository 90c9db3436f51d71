#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/rgb.h"

namespace tarnwick {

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
  }
  Rgb Pixel(int x, int y) const { return Unpack(pixels_[static_cast<size_t>(y) * width_ + x]); }

  // Moves the whole picture one pixel to the left; the rightmost column keeps what it held.
  void ScrollLeftOne() {
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = &pixels_[static_cast<size_t>(y) * width_];
      std::memmove(row, row + 1, sizeof(std::uint32_t) * (width_ - 1));
    }
    ++generation_;
  }

  void FillWhite() {
    std::fill(pixels_.begin(), pixels_.end(), kWhitePixel);
    ++generation_;
  }

  const std::uint32_t* Data() const { return pixels_.data(); }
  // Grows by one with every change, so a viewer can tell whether to redraw.
  std::uint64_t Generation() const { return generation_; }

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
};

}  // namespace tarnwick
