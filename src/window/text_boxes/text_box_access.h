// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <string>
#include <string_view>

namespace tarnwick {

// The text operations the station uses, on either kind of text box (a QPlainTextEdit or a
// QLineEdit). Positions count the station's characters (see station_text.h).

std::string BoxText(const QWidget& box);
// The text's length in characters, and its selected characters: for the transmit box without
// going through its whole text.
int BoxTextLength(const QWidget& box);
std::string BoxSelectedText(const QWidget& box);
// Replaces the whole text; the caret stands at the start, as after loading a file.
void SetBoxText(QWidget& box, std::string_view text);
// Inserts at the caret, replacing the selection; the caret then stands after the insertion.
void InsertAtCaret(QWidget& box, std::string_view text);

struct BoxSelection {
  int start = 0;
  int length = 0;
};
BoxSelection SelectionOf(const QWidget& box);
// Selects `length` characters from `start`, both clipped to the text; the caret stands at the
// end of the selection.
void SelectInBox(QWidget& box, int start, int length);
// Removes the selected text, if any.
void RemoveSelected(QWidget& box);

}  // namespace tarnwick
