// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace tarnwick {

// One character of the Hell font: its columns from left to right, each 14 pixels tall. Bit 0
// of a column is the bottom pixel and goes on air first; bit 13 is the top pixel. A set bit is
// a tone pixel. Most letters sit in bits 2 to 11, every font pixel two bits tall.
struct TGlyph {
  std::int32_t ColumnCount;  // columns sent for the character, 3..9
  // Columns[0 .. ColumnCount-1] are the character's columns; the rest are 0.
  std::array<std::uint32_t, 9> Columns;
};

inline constexpr int kFirstGlyphCode = 33;  // '!'
inline constexpr int kLastGlyphCode = 126;  // '~'
inline constexpr int kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;
inline constexpr int kColumnHeight = 14;  // pixels, and so elements, per column

// The font for the character codes 33 to 126; entry 0 is code 33. The space has no record:
// it is three blank columns whatever the speed.
extern const std::array<TGlyph, kGlyphCount> HellFont;

// The glyph of a character code, or nothing for the space and the codes without one.
const TGlyph* GlyphOf(unsigned char code);

// Entry k selects pixel k of a column; the entries are applied in order, so a column goes on
// air from the bottom pixel up.
inline constexpr std::array<std::uint32_t, kColumnHeight> PixelMask = {
    1u << 0, 1u << 1, 1u << 2, 1u << 3,  1u << 4,  1u << 5,  1u << 6,
    1u << 7, 1u << 8, 1u << 9, 1u << 10, 1u << 11, 1u << 12, 1u << 13};

}  // namespace tarnwick
