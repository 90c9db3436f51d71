// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <memory>
#include <string_view>

namespace tarnwick {

// How a line of text stands in its box: left, right or centred, always centred from top to
// bottom.
enum class TextAlign { Left, Right, Centre };

// The writing on the published pictures (their captions and scales), drawn with FreeType from
// the font file that fontconfig finds for the face asked for. Qt's own text cannot be used: its
// fonts come from the font database of a platform plugin, which only a QGuiApplication loads,
// and a station with no screen has none (asked without one, Qt aborts the program).
//
// The grey of each glyph's pixels is laid over the picture in black, as a painter draws
// antialiased text in black on white. A face that cannot be found or loaded writes nothing: the
// picture is still made, only without its words.
class CaptionPen {
 public:
  // `family` as fontconfig names it ("DejaVu Sans"), `pixelSize` the em in pixels, as
  // QFont::setPixelSize takes it.
  CaptionPen(const char* family, int pixelSize, bool bold);
  ~CaptionPen();
  CaptionPen(const CaptionPen&) = delete;
  CaptionPen& operator=(const CaptionPen&) = delete;

  bool Ready() const;
  // The width of `text` (UTF-8; a byte that is not, Latin-1) in pixels.
  int Width(std::string_view text) const;
  // Writes `text` (as Width reads it) into `box` of `image`, clipped to the box.
  void Write(QImage& image, const QRect& box, TextAlign align, std::string_view text) const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

}  // namespace tarnwick
