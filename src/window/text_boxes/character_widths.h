// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <vector>

namespace tarnwick {

// How wide each character of a font is, as the toolkit's shaping sets it on a line: a
// character's advance, the kerning between two neighbours (which shaping takes off the first
// one's advance) and how far a glyph's ink reaches past its advance at the end of a line. The
// station's characters (Latin-1) are looked up in tables; a kerning pair is measured the first
// time it is met, so a long text costs no more than the pairs it holds.
class CharacterWidths {
 public:
  explicit CharacterWidths(const QFont& font);

  double Advance(char16_t c) const;
  double Kerning(char16_t first, char16_t second) const;
  // A character beyond the 16-bit range, written as a pair of surrogates.
  double PairAdvance(char16_t high, char16_t low) const;
  // The ink of `c` beyond its advance, or 0.
  double Overhang(char16_t c) const;

  double Ascent() const { return ascent_; }
  double Descent() const { return descent_; }
  // A line's height as the text layout rounds it: whole pixels.
  double LineHeight() const { return lineHeight_; }
  double TabStop() const { return tabStop_; }

 private:
  QFontMetricsF metrics_;
  std::array<double, 256> advances_{};
  std::array<double, 256> overhangs_{};
  // Latin-1 pairs, first * 256 + second; NaN until measured.
  mutable std::vector<float> kerning_;
  mutable QHash<char16_t, double> otherAdvances_;
  mutable QHash<quint32, double> otherKerning_;
  mutable QHash<quint32, double> pairAdvances_;
  double ascent_ = 0;
  double descent_ = 0;
  double lineHeight_ = 0;
  double tabStop_ = 0;
};

}  // namespace tarnwick
