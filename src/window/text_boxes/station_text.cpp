// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// Converts text between the station's bytes and the window's UTF-16, and positions between
// characters and units. Both the conversion to bytes and the two index functions step with
// UnitsAt, so they agree on what one character is: a surrogate pair gives one byte and moves an
// index by one.
constexpr char kNoLatin1Form = 0x7F;

// A character of the window's text is one UTF-16 unit, or two for a surrogate pair.
int UnitsAt(const QString& text, int unit) {
  // A surrogate without its partner counts as a character of its own, one unit long.
  if (text.at(unit).isHighSurrogate() && unit + 1 < text.size() &&
      text.at(unit + 1).isLowSurrogate()) {
    return 2;
  }
  return 1;
}

}  // namespace

QString ToWindowText(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStationText(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (int unit = 0; unit < text.size();) {
    const int units = UnitsAt(text, unit);
    const char16_t code = text.at(unit).unicode();
    if (units == 2) {
      out += kNoLatin1Form;
    } else if (code == QChar::ParagraphSeparator || code == QChar::LineSeparator) {
      out += '\n';
    } else if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else {
      out += kNoLatin1Form;
    }
    unit += units;
  }
  return out;
}

int UnitIndexOf(const QString& text, int index) {
  int unit = 0;
  for (int i = 0; i < index && unit < text.size(); ++i) unit += UnitsAt(text, unit);
  return unit;
}

int CharacterIndexOf(const QString& text, int unitIndex) {
  int count = 0;
  // A unit index inside a pair counts the whole pair: unit 1 of a leading pair gives 1.
  for (int unit = 0; unit < unitIndex && unit < text.size(); ++count) {
    unit += UnitsAt(text, unit);
  }
  return count;
}

}  // namespace tarnwick
