// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/hell_font.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// The font as published for the station, row by row, copied as text: code, character, column
// count, columns in hexadecimal. The table in the code was typed from it; this copy is read
// here so that a slip in either shows up as a difference.
constexpr const char* kPublishedFont = R"table(
| 33 | `!` | 4 | 0000 3FCC 3FCC 0000 |
| 34 | `"` | 5 | 0000 0E00 0000 0E00 0000 |
| 35 | `#` | 7 | 0000 0330 0FFC 0330 0FFC 0330 0000 |
| 36 | `$` | 7 | 0000 078C 0CCC 1FFE 0CCC 078C 0000 |
| 37 | `%` | 7 | 0000 0C0C 0C30 00C0 030C 0C0C 0000 |
| 38 | `&` | 8 | 0000 1838 36EC 338C 36CC 1878 00CC 0000 |
| 39 | `'` | 4 | 0000 0C00 0F00 0000 |
| 40 | `(` | 5 | 0000 03F0 0738 0C0C 0000 |
| 41 | `)` | 5 | 0000 0C0C 0738 03F0 0000 |
| 42 | `*` | 7 | 0000 0CCC 03F0 01E0 03F0 0CCC 0000 |
| 43 | `+` | 7 | 0000 00C0 00C0 07F8 00C0 00C0 0000 |
| 44 | `,` | 5 | 0000 0003 0033 003E 0000 |
| 45 | `-` | 7 | 0000 00C0 00C0 00C0 00C0 00C0 0000 |
| 46 | `.` | 4 | 0000 001C 001C 0000 |
| 47 | `/` | 7 | 0000 000C 0030 00C0 0300 0C00 0000 |
| 48 | `0` | 7 | 0000 07F8 0C3C 0CCC 0F0C 07F8 0000 |
| 49 | `1` | 5 | 0000 0300 0600 0FFC 0000 |
| 50 | `2` | 7 | 0000 061C 0C3C 0CCC 078C 000C 0000 |
| 51 | `3` | 7 | 0000 0618 0618 0CCC 0CCC 07F8 0000 |
| 52 | `4` | 7 | 0000 1FE0 0060 0060 0FFC 0060 0000 |
| 53 | `5` | 7 | 0000 000C 1F8C 1F8C 1998 18F0 0000 |
| 54 | `6` | 7 | 0FF8 18CC 318C 018C 00F8 0000 0000 |
| 55 | `7` | 7 | 0000 0C0E 0C38 0CE0 0F80 0E00 0000 |
| 56 | `8` | 7 | 0F3C 19E6 18C6 19E6 0F3C 0000 0000 |
| 57 | `9` | 7 | 0000 0780 0CC6 0CC6 0CCC 07F8 0000 |
| 58 | `:` | 4 | 0000 071C 071C 0000 |
| 59 | `;` | 5 | 0000 0003 0733 073E 0000 |
| 60 | `<` | 7 | 0000 00C0 0330 0618 0C0C 1806 0000 |
| 61 | `=` | 7 | 0000 0630 0630 0630 0630 0630 0000 |
| 62 | `>` | 7 | 0000 1806 0C0C 0618 0330 00C0 0000 |
| 63 | `?` | 8 | 1800 3000 3000 31CC 3300 1E00 0000 0000 |
| 64 | `@` | 7 | 0000 07F8 0C0C 0CEC 0CEC 07E0 0000 |
| 65 | `A` | 7 | 0000 03FC 0E60 0C60 0E60 03FC 0000 |
| 66 | `B` | 7 | 0000 0C0C 0FFC 0CCC 0CCC 0738 0000 |
| 67 | `C` | 7 | 0000 07F8 0C0C 0C0C 0C0C 0618 0000 |
| 68 | `D` | 7 | 0000 0C0C 0FFC 0C0C 0C0C 07F8 0000 |
| 69 | `E` | 7 | 0000 0FFC 0CCC 0CCC 0CCC 0C0C 0000 |
| 70 | `F` | 7 | 0000 0FFC 0CC0 0CC0 0CC0 0C00 0000 |
| 71 | `G` | 7 | 0000 07F8 0E1C 0C0C 0CCC 0CF8 0000 |
| 72 | `H` | 7 | 0000 0FFC 00C0 00C0 00C0 0FFC 0000 |
| 73 | `I` | 5 | 0000 0C0C 0FFC 0C0C 0000 |
| 74 | `J` | 7 | 0000 003C 000C 000C 000C 0FFC 0000 |
| 75 | `K` | 7 | 0000 0FFC 00C0 03C0 0330 0E1C 0000 |
| 76 | `L` | 7 | 0000 0FFC 000C 000C 000C 000C 0000 |
| 77 | `M` | 9 | 0000 0FFC 0600 0300 0180 0300 0600 0FFC 0000 |
| 78 | `N` | 7 | 0000 0FFC 0700 01C0 0070 0FFC 0000 |
| 79 | `O` | 7 | 0000 07F8 0C0C 0C0C 0C0C 07F8 0000 |
| 80 | `P` | 7 | 0000 0C0C 0FFC 0CCC 0CC0 0780 0000 |
| 81 | `Q` | 7 | 0000 07F8 0E0C 0C7C 0E1E 07F3 0000 |
| 82 | `R` | 7 | 0000 0FFC 0CC0 0CC0 0CF0 039C 0000 |
| 83 | `S` | 7 | 0000 078C 0CCC 0CCC 0CCC 0C78 0000 |
| 84 | `T` | 7 | 0000 0C00 0C00 0FFC 0C00 0C00 0000 |
| 85 | `U` | 7 | 0000 0FF8 000C 000C 000C 0FF8 0000 |
| 86 | `V` | 7 | 0000 0FFC 0038 00E0 0380 0E00 0000 |
| 87 | `W` | 9 | 0000 0FF8 000C 0018 0FF0 0018 000C 0FF8 0000 |
| 88 | `X` | 7 | 0000 0E1C 0330 01E0 0330 0E1C 0000 |
| 89 | `Y` | 7 | 0000 0E00 0380 00FC 0380 0E00 0000 |
| 90 | `Z` | 7 | 0000 0C1C 0C7C 0CCC 0F8C 1228 0000 |
| 91 | `[` | 5 | 0000 0FFC 0C0C 0C0C 0000 |
| 92 | backslash | 7 | 0000 0C00 0300 00C0 0030 000C 0000 |
| 93 | `]` | 5 | 0000 0C0C 0C0C 0FFC 0000 |
| 94 | `^` | 7 | 0000 0300 0600 0C00 0600 0300 0000 |
| 95 | `_` | 7 | 0000 0003 0003 0003 0003 0003 0000 |
| 96 | grave accent | 4 | 0000 0F00 0C00 0000 |
| 97 | `a` | 7 | 0000 03FC 0E60 0C60 0E60 03FC 0000 |
| 98 | `b` | 7 | 0000 0C0C 0FFC 0CCC 0CCC 0738 0000 |
| 99 | `c` | 7 | 0000 07F8 0C0C 0C0C 0C0C 0618 0000 |
| 100 | `d` | 7 | 0000 0C0C 0FFC 0C0C 0C0C 07F8 0000 |
| 101 | `e` | 7 | 0000 0FFC 0CCC 0CCC 0CCC 0C0C 0000 |
| 102 | `f` | 7 | 0000 0FFC 0CC0 0CC0 0CC0 0C00 0000 |
| 103 | `g` | 7 | 0000 07F8 0E1C 0C0C 0CCC 0CF8 0000 |
| 104 | `h` | 7 | 0000 0FFC 00C0 00C0 00C0 0FFC 0000 |
| 105 | `i` | 5 | 0000 0C0C 0FFC 0C0C 0000 |
| 106 | `j` | 7 | 0000 003C 000C 000C 000C 0FFC 0000 |
| 107 | `k` | 7 | 0000 0FFC 00C0 03C0 0330 0E1C 0000 |
| 108 | `l` | 7 | 0000 0FFC 000C 000C 000C 000C 0000 |
| 109 | `m` | 9 | 0000 0FFC 0600 0300 0180 0300 0600 0FFC 0000 |
| 110 | `n` | 7 | 0FFC 0700 01C0 0070 0FFC 0000 0000 |
| 111 | `o` | 7 | 0000 07F8 0C0C 0C0C 0C0C 07F8 0000 |
| 112 | `p` | 7 | 0000 0C0C 0FFC 0CCC 0CC0 0780 0000 |
| 113 | `q` | 7 | 0000 07F8 0E0C 0C7C 0E1E 07F3 0000 |
| 114 | `r` | 7 | 0000 0FFC 0CC0 0CC0 0CF0 039C 0000 |
| 115 | `s` | 7 | 0000 078C 0CCC 0CCC 0CCC 0C78 0000 |
| 116 | `t` | 7 | 0000 0C00 0C00 0FFC 0C00 0C00 0000 |
| 117 | `u` | 7 | 0000 0FF8 000C 000C 000C 0FF8 0000 |
| 118 | `v` | 7 | 0000 0FFC 0038 00E0 0380 0E00 0000 |
| 119 | `w` | 9 | 0000 0FF8 000C 0018 0FF0 0018 000C 0FF8 0000 |
| 120 | `x` | 7 | 0000 0E1C 0330 01E0 0330 0E1C 0000 |
| 121 | `y` | 7 | 0000 0E00 0380 00FC 0380 0E00 0000 |
| 122 | `z` | 7 | 0000 0C1C 0C7C 0CCC 0F8C 1228 0000 |
| 123 | `{` | 6 | 0000 0080 0FF8 380E 3006 0000 |
| 124 | vertical bar | 3 | 0000 1F3E 0000 |
| 125 | `}` | 6 | 0000 3006 380E 0FF8 0080 0000 |
| 126 | `~` | 7 | 0000 0600 0C00 0600 0300 0600 0000 |
)table";

struct PublishedGlyph {
  int code = 0;
  int columnCount = 0;
  std::vector<std::uint32_t> columns;
};

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

std::vector<PublishedGlyph> ReadPublishedFont() {
  std::vector<PublishedGlyph> glyphs;
  std::istringstream lines(kPublishedFont);
  std::string row;
  while (std::getline(lines, row)) {
    if (row.empty()) continue;
    const std::vector<std::string> cells = Cells(row);
    if (cells.size() != 4) {
      ADD_FAILURE() << "unreadable row: " << row;
      continue;
    }
    PublishedGlyph g;
    g.code = std::stoi(cells[0]);
    g.columnCount = std::stoi(cells[2]);
    std::istringstream words(cells[3]);
    std::string word;
    while (words >> word)
      g.columns.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    glyphs.push_back(g);
  }
  return glyphs;
}

TEST(HellFontTest, EveryRecordMatchesThePublishedTable) {
  const std::vector<PublishedGlyph> published = ReadPublishedFont();
  ASSERT_EQ(published.size(), static_cast<std::size_t>(kGlyphCount));
  for (std::size_t i = 0; i < published.size(); ++i) {
    const PublishedGlyph& p = published[i];
    SCOPED_TRACE("code " + std::to_string(p.code));
    ASSERT_EQ(p.code, kFirstGlyphCode + static_cast<int>(i));
    ASSERT_EQ(static_cast<int>(p.columns.size()), p.columnCount);
    const TGlyph* g = GlyphOf(static_cast<unsigned char>(p.code));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g, &HellFont[i]);
    EXPECT_EQ(g->ColumnCount, p.columnCount);
    for (std::size_t k = 0; k < g->Columns.size(); ++k) {
      const std::uint32_t expected = k < p.columns.size() ? p.columns[k] : 0u;
      EXPECT_EQ(g->Columns[k], expected) << "column " << k + 1;
    }
  }
}

TEST(HellFontTest, SpaceAndCodesOutsideThePrintableRangeHaveNoGlyph) {
  for (int code : {0, 9, 10, 13, 31, 32, 127, 128, 200, 255}) {
    EXPECT_EQ(GlyphOf(static_cast<unsigned char>(code)), nullptr) << code;
  }
}

TEST(HellFontTest, TheShapeRulesTheReceivingEndReliesOn) {
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const TGlyph& g = *GlyphOf(static_cast<unsigned char>(code));
    ASSERT_GE(g.ColumnCount, 3);
    ASSERT_LE(g.ColumnCount, 9);
    for (std::uint32_t word : g.Columns) EXPECT_EQ(word >> kColumnHeight, 0u);
    // Every character ends blank, so characters never run together.
    EXPECT_EQ(g.Columns[static_cast<std::size_t>(g.ColumnCount) - 1], 0u);
    // No character starts on a tone pixel: its first element is always blank, so whatever
    // the queue held before never decides a tone edge.
    EXPECT_EQ(g.Columns[0] & 1u, 0u);
    const bool startsMarked = g.Columns[0] != 0;
    const bool expectedMarked = code == '6' || code == '8' || code == '?' || code == 'n';
    EXPECT_EQ(startsMarked, expectedMarked);
  }
}

TEST(HellFontTest, LowerCaseRepeatsTheCapitalsExceptN) {
  for (int c = 'a'; c <= 'z'; ++c) {
    const TGlyph& lower = *GlyphOf(static_cast<unsigned char>(c));
    const TGlyph& upper = *GlyphOf(static_cast<unsigned char>(c - 'a' + 'A'));
    const bool same = lower.ColumnCount == upper.ColumnCount && lower.Columns == upper.Columns;
    EXPECT_EQ(same, c != 'n') << static_cast<char>(c);
  }
}

TEST(HellFontTest, PixelMasksRunFromTheBottomPixelUp) {
  for (int k = 0; k < kColumnHeight; ++k)
    EXPECT_EQ(PixelMask[static_cast<std::size_t>(k)], 1u << k);
}

}  // namespace
}  // namespace tarnwick
