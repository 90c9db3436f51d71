// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tarnwick {

// The station's texts are 8-bit: one byte is one Latin-1 character and '\n' breaks the line.
// The window holds Unicode. These convert between the two, character for character, so a
// character index in the station's text is a character index in the window's text.

// Bytes to window text; every byte has its character.
QString ToWindowText(std::string_view text);

// Window text to bytes: a character beyond Latin-1 (a pair of surrogates is one character)
// becomes 0x7F; the paragraph and line separators of a text document become '\n'.
std::string ToStationText(const QString& text);

// Where the character `index` of `text` starts in its UTF-16 units, and back. Indexes past the
// end give the end.
int UnitIndexOf(const QString& text, int index);
int CharacterIndexOf(const QString& text, int unitIndex);

// How many characters the station sees in `text`.
inline int CharacterCount(const QString& text) {
  return CharacterIndexOf(text, text.size());
}

}  // namespace tarnwick
