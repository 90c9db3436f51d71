// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel surface against a plain picture that moves all of its pixels on every scroll: the
// same pixels whatever was painted where, and a changed area that holds every pixel that
// changed, yet stays where the picture is not white.
#include "base/pixel_surface.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tarnwick {
namespace {

// The picture as the surface must show it, its scroll the plain one.
struct PlainPicture {
  PlainPicture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kWhite) {}
  void Set(int x, int y, Rgb c) { pixels[static_cast<size_t>(y) * width + x] = c; }
  void ScrollLeftOne() {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x + 1 < width; ++x) Set(x, y, At(x + 1, y));
    }
  }
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int width;
  int height;
  std::vector<Rgb> pixels;
};

bool Inside(const PixelArea& area, int x, int y) {
  return !area.Empty() && x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

TEST(PixelSurfaceTest, ScrollsAsAPlainPictureAndSaysWhereItChanged) {
  // Pictures of the Hell page's and the strip's sizes and a small one, painted at random in
  // few colours (white most often, as a quiet band paints it) and scrolled now and then.
  const struct {
    int width;
    int height;
  } sizes[] = {{521, 280}, {30, 256}, {3, 2}, {1, 4}};
  const Rgb colours[] = {kWhite, kWhite, kWhite, kBlack, kRed, Rgb{200, 200, 200}};
  std::mt19937 random(5);
  for (const auto& size : sizes) {
    PixelSurface surface(size.width, size.height);
    PlainPicture plain(size.width, size.height);
    PlainPicture before = plain;
    surface.TakeChangedArea();
    for (int step = 0; step < 3000; ++step) {
      const unsigned what = random() % 16;
      if (what == 0) {
        surface.ScrollLeftOne();
        plain.ScrollLeftOne();
      } else if (what == 1 && step % 500 == 1) {
        surface.FillWhite();
        plain = PlainPicture(size.width, size.height);
      } else {
        // Mostly near the right edge, where the live display paints.
        const int x = random() % 4 == 0
                          ? static_cast<int>(random() % size.width)
                          : size.width - 1 - static_cast<int>(random() % 3) % size.width;
        const int y = static_cast<int>(random() % size.height);
        const Rgb c = colours[random() % std::size(colours)];
        surface.SetPixel(x, y, c);
        plain.Set(x, y, c);
      }
      if (random() % 8 != 0) continue;
      const PixelArea changed = surface.TakeChangedArea();
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          ASSERT_EQ(surface.Pixel(x, y), plain.At(x, y))
              << size.width << "x" << size.height << " at (" << x << ", " << y << "), step "
              << step;
          if (plain.At(x, y) != before.At(x, y)) {
            ASSERT_TRUE(Inside(changed, x, y))
                << size.width << "x" << size.height << ": (" << x << ", " << y
                << ") changed outside the area, step " << step;
          }
        }
      }
      before = plain;
    }
  }
}

TEST(PixelSurfaceTest, AScrolledPageChangesOnlyWhereItIsNotWhite) {
  PixelSurface page(521, 280);
  page.TakeChangedArea();
  page.ScrollLeftOne();
  EXPECT_TRUE(page.TakeChangedArea().Empty()) << "a white page scrolled is the same page";

  // A few columns of text near the right, as a station started a minute ago shows.
  for (int x = 510; x <= 519; ++x) page.SetPixel(x, 100 + x % 3, kBlack);
  page.SetPixel(520, 30, kWhite);  // white painted on white is no ink
  page.TakeChangedArea();
  page.ScrollLeftOne();
  PixelArea changed = page.TakeChangedArea();
  EXPECT_EQ(changed.left, 509);
  EXPECT_EQ(changed.right, 519);
  EXPECT_EQ(changed.top, 100);
  EXPECT_EQ(changed.bottom, 102);

  // Scrolled off the left edge, the text is gone, and so is the work of the next scroll.
  for (int i = 0; i < 519; ++i) page.ScrollLeftOne();
  EXPECT_FALSE(page.TakeChangedArea().Empty());
  page.ScrollLeftOne();
  EXPECT_TRUE(page.TakeChangedArea().Empty());

  // The rightmost column is kept by a scroll: its ink stays there and spreads to the left.
  page.SetPixel(520, 5, kBlack);
  page.ScrollLeftOne();
  page.ScrollLeftOne();
  EXPECT_EQ(page.Pixel(517, 5), kWhite);
  for (int x = 518; x <= 520; ++x) EXPECT_EQ(page.Pixel(x, 5), kBlack) << x;
  page.TakeChangedArea();
  page.ScrollLeftOne();
  changed = page.TakeChangedArea();
  EXPECT_EQ(changed.left, 517);
  EXPECT_EQ(changed.right, 520);

  page.SetPixel(0, 0, kRed);
  page.FillWhite();
  page.TakeChangedArea();
  page.ScrollLeftOne();
  EXPECT_TRUE(page.TakeChangedArea().Empty()) << "a page filled white holds no ink";
}

}  // namespace
}  // namespace tarnwick
