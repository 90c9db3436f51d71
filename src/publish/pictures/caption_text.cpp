// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/pictures/caption_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// FreeType's sizes are in 26.6 fixed point: 64 to the pixel.
constexpr long kUnit = 64;

long Rounded(long fixed) {
  return (fixed + kUnit / 2) / kUnit;
}

// A glyph's advance as the font designed it, in 26.6 (FreeType gives it in 16.16): light
// hinting, as the desktop's fonts are set, shapes each glyph to the pixels vertically only and
// leaves the spacing alone, so a line is as long as Qt writes it.
long Advance(const FT_GlyphSlot slot) {
  return slot->linearHoriAdvance / 1024;
}

// The kerning between a glyph and the one before it, in 26.6: measured and written alike, so
// that a line stands where its width says. None for the first glyph or one the face lacks.
long KerningOf(FT_Face face, FT_UInt previous, FT_UInt glyph) {
  if (previous == 0 || glyph == 0 || !FT_HAS_KERNING(face)) return 0;
  FT_Vector kerning{};
  FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
  return kerning.x;
}

// The font file fontconfig chooses for the face, as the desktop would choose it for the same
// name: its own substitutions apply, so a missing face gives the nearest one installed.
bool FindFontFile(const char* family, int pixelSize, bool bold, std::string& file, int& index) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (pattern == nullptr) return false;
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* path = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return found;
}

// The characters of `text`, read as UTF-8, as the settings file and the callsign are written.
// A byte that starts no well-formed sequence is taken as Latin-1 on its own, so a file saved by
// an editor of Latin-1 still shows its letters.
std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0xC2   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 1;
    char32_t point = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool formed = length > 1 && at + length <= text.size();
    for (std::size_t i = 1; formed && i < length; ++i) {
      formed = (byte(at + i) & 0xC0) == 0x80;
      point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are not characters.
    if (formed && length == 3 && (point < 0x800 || (point >= 0xD800 && point < 0xE000))) {
      formed = false;
    }
    if (formed && length == 4 && (point < 0x10000 || point > 0x10FFFF)) formed = false;
    if (formed) {
      points.push_back(point);
      at += length;
    } else {
      points.push_back(lead);
      ++at;
    }
  }
  return points;
}

}  // namespace

struct CaptionPen::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

CaptionPen::CaptionPen(const char* family, int pixelSize, bool bold) {
  std::string file;
  int index = 0;
  if (!FindFontFile(family, pixelSize, bold, file, index)) return;
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return;
  if (FT_New_Face(face->library, file.c_str(), index, &face->face) != 0) return;
  if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return;
  face_ = std::move(face);
}

CaptionPen::~CaptionPen() = default;

bool CaptionPen::Ready() const {
  return face_ != nullptr;
}

int CaptionPen::Width(std::string_view text) const {
  if (!face_) return 0;
  FT_Face face = face_->face;
  long width = 0;
  FT_UInt previous = 0;
  for (const char32_t c : CodePoints(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    width += KerningOf(face, previous, glyph);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) == 0) width += Advance(face->glyph);
    previous = glyph;
  }
  return static_cast<int>(Rounded(width));
}

void CaptionPen::Write(QImage& image, const QRect& box, TextAlign align,
                       std::string_view text) const {
  // The pixels are taken as 32-bit words, as the pictures are made (Format_RGB32).
  if (!face_ || text.empty() || image.depth() != 32) return;
  FT_Face face = face_->face;
  const QRect clip = box.intersected(image.rect());
  if (clip.isEmpty()) return;
  // The line's height is the face's ascent and descent, centred in the box as Qt centres it.
  const long ascent = Rounded(face->size->metrics.ascender);
  const long descent = Rounded(-face->size->metrics.descender);
  const long baseline = box.top() + (box.height() - (ascent + descent)) / 2 + ascent;
  const int width = Width(text);
  long x = box.left();
  if (align == TextAlign::Right) x = box.left() + box.width() - width;
  if (align == TextAlign::Centre) x = box.left() + (box.width() - width) / 2;
  long pen = x * kUnit;
  FT_UInt previous = 0;
  for (const char32_t c : CodePoints(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    pen += KerningOf(face, previous, glyph);
    previous = glyph;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const long left = Rounded(pen) + slot->bitmap_left;
    const long top = baseline - slot->bitmap_top;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const long y = top + static_cast<long>(row);
        if (y < clip.top() || y > clip.bottom()) continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const unsigned char* grey = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          const long px = left + static_cast<long>(column);
          const int cover = grey[column];
          if (cover == 0 || px < clip.left() || px > clip.right()) continue;
          // Black laid over what is there, as much as the glyph covers the pixel.
          const QRgb was = line[px];
          const auto darken = [cover](int channel) { return channel * (255 - cover) / 255; };
          line[px] = qRgb(darken(qRed(was)), darken(qGreen(was)), darken(qBlue(was)));
        }
      }
    }
    pen += Advance(slot);
  }
}

}  // namespace tarnwick
