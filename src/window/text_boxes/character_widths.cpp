// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/character_widths.h"

#include <QString>
#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

constexpr int kLatin1 = 256;

// The default tab stops of the toolkit's text layout, in pixels.
constexpr double kTabStop = 80;

}  // namespace

CharacterWidths::CharacterWidths(const QFont& font)
    : metrics_(font),
      kerning_(static_cast<size_t>(kLatin1 * kLatin1), std::numeric_limits<float>::quiet_NaN()),
      ascent_(metrics_.ascent()),
      descent_(metrics_.descent()),
      lineHeight_(std::ceil(metrics_.ascent() + metrics_.descent())),
      tabStop_(kTabStop) {
  for (int c = 0; c < kLatin1; ++c) {
    const QChar character(static_cast<char16_t>(c));
    advances_[static_cast<size_t>(c)] = metrics_.horizontalAdvance(character);
    overhangs_[static_cast<size_t>(c)] = std::max(0.0, -metrics_.rightBearing(character));
  }
}

double CharacterWidths::Advance(char16_t c) const {
  if (c < kLatin1) return advances_[c];
  auto found = otherAdvances_.constFind(c);
  if (found == otherAdvances_.constEnd()) {
    found = otherAdvances_.insert(c, metrics_.horizontalAdvance(QChar(c)));
  }
  return *found;
}

double CharacterWidths::Kerning(char16_t first, char16_t second) const {
  const auto measure = [&] {
    const QChar pair[] = {QChar(first), QChar(second)};
    return metrics_.horizontalAdvance(QString(pair, 2)) - Advance(first) - Advance(second);
  };
  if (first < kLatin1 && second < kLatin1) {
    float& kept = kerning_[static_cast<size_t>(first * kLatin1 + second)];
    if (std::isnan(kept)) kept = static_cast<float>(measure());
    return kept;
  }
  const quint32 key = (quint32{first} << 16) | second;
  auto found = otherKerning_.constFind(key);
  if (found == otherKerning_.constEnd()) found = otherKerning_.insert(key, measure());
  return *found;
}

double CharacterWidths::PairAdvance(char16_t high, char16_t low) const {
  const quint32 key = (quint32{high} << 16) | low;
  auto found = pairAdvances_.constFind(key);
  if (found == pairAdvances_.constEnd()) {
    const QChar pair[] = {QChar(high), QChar(low)};
    found = pairAdvances_.insert(key, metrics_.horizontalAdvance(QString(pair, 2)));
  }
  return *found;
}

double CharacterWidths::Overhang(char16_t c) const {
  if (c < kLatin1) return overhangs_[c];
  return std::max(0.0, -metrics_.rightBearing(QChar(c)));
}

}  // namespace tarnwick
