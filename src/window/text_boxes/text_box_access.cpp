// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/text_box_access.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "window/text_boxes/station_text.h"
#include "window/text_boxes/transmit_text_box.h"

namespace tarnwick {

namespace {

// The memo's text with its paragraph separators, one unit per document position.
QString RawText(const QPlainTextEdit& memo) {
  // Raw text also keeps no-break spaces, which toPlainText would turn into ordinary ones.
  return memo.document()->toRawText();
}

// The units of this text are the positions that the box's own cursor counts in, so the index
// conversions can run on it. A widget of another kind gives an empty text.
QString WindowTextOf(const QWidget& box) {
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&box)) return RawText(*memo);
  if (const auto* edit = qobject_cast<const QLineEdit*>(&box)) return edit->text();
  return {};
}

}  // namespace

std::string BoxText(const QWidget& box) {
  if (const auto* transmit = dynamic_cast<const TransmitTextBox*>(&box)) {
    return ToStationText(transmit->Text());
  }
  return ToStationText(WindowTextOf(box));
}

int BoxTextLength(const QWidget& box) {
  if (const auto* transmit = dynamic_cast<const TransmitTextBox*>(&box)) {
    return transmit->CharacterCount();
  }
  // The conversion writes one byte per character, so the byte count is the length: a surrogate
  // pair, two units in the window, counts as 1.
  return static_cast<int>(BoxText(box).size());
}

std::string BoxSelectedText(const QWidget& box) {
  if (const auto* transmit = dynamic_cast<const TransmitTextBox*>(&box)) {
    return ToStationText(transmit->SelectedText());
  }
  // SelectionOf counts characters and BoxText has a byte for each, so its numbers index the bytes
  // directly. With nothing selected the length is 0 and the result is empty.
  const BoxSelection selection = SelectionOf(box);
  return BoxText(box).substr(static_cast<size_t>(selection.start),
                             static_cast<size_t>(selection.length));
}

void SetBoxText(QWidget& box, std::string_view text) {
  if (auto* transmit = dynamic_cast<TransmitTextBox*>(&box)) {
    transmit->SetText(ToWindowText(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    memo->setPlainText(ToWindowText(text));
    // textCursor() returns a copy, so moving it changes nothing on screen until setTextCursor
    // hands it back.
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::Start);
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    edit->setText(ToWindowText(text));
    // setText leaves a line edit's caret at the end of the text.
    edit->setCursorPosition(0);
  }
}

void InsertAtCaret(QWidget& box, std::string_view text) {
  if (auto* transmit = dynamic_cast<TransmitTextBox*>(&box)) {
    transmit->InsertAtCaret(ToWindowText(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    // insertText replaces what the cursor has selected and leaves the cursor after the new text;
    // setTextCursor then makes that the box's caret.
    cursor.insertText(ToWindowText(text));
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    edit->insert(ToWindowText(text));
  }
}

// With nothing selected, `start` is the caret's position and `length` is 0.
BoxSelection SelectionOf(const QWidget& box) {
  if (const auto* transmit = dynamic_cast<const TransmitTextBox*>(&box)) {
    const int start = transmit->CharacterOf(transmit->SelectionStart());
    return BoxSelection{start, transmit->CharacterOf(transmit->SelectionEnd()) - start};
  }
  int startUnit = 0;
  int endUnit = 0;
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&box)) {
    const QTextCursor cursor = memo->textCursor();
    startUnit = cursor.selectionStart();
    endUnit = cursor.selectionEnd();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&box)) {
    // selectionStart() is -1 when nothing is selected, so the caret's position stands in for it.
    startUnit = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    endUnit = edit->hasSelectedText() ? edit->selectionEnd() : startUnit;
  }
  const QString text = WindowTextOf(box);
  // Both ends are converted from units before subtracting. If the text begins with a surrogate
  // pair and units 2 to 5 are selected, the result is start 1, length 3.
  const int start = CharacterIndexOf(text, startUnit);
  return BoxSelection{start, CharacterIndexOf(text, endUnit) - start};
}

void SelectInBox(QWidget& box, int start, int length) {
  if (auto* transmit = dynamic_cast<TransmitTextBox*>(&box)) {
    const int count = transmit->CharacterCount();
    // `start` is clipped first because the room left for `length` depends on it: in 10 characters,
    // start 8 and length 5 become 8 and 2. A negative length becomes 0.
    start = std::clamp(start, 0, count);
    length = std::clamp(length, 0, count - start);
    transmit->Select(transmit->UnitOf(start), transmit->UnitOf(start + length));
    return;
  }
  const QString text = WindowTextOf(box);
  const int count = CharacterCount(text);
  start = std::clamp(start, 0, count);
  length = std::clamp(length, 0, count - start);
  const int startUnit = UnitIndexOf(text, start);
  const int endUnit = UnitIndexOf(text, start + length);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    // The first setPosition moves anchor and caret together; the second, with KeepAnchor, moves
    // the caret alone and so spans the selection.
    cursor.setPosition(startUnit);
    cursor.setPosition(endUnit, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    // An empty range just places the caret, which also drops any earlier selection.
    if (endUnit > startUnit) {
      edit->setSelection(startUnit, endUnit - startUnit);
    } else {
      edit->setCursorPosition(startUnit);
    }
  }
}

void RemoveSelected(QWidget& box) {
  if (auto* transmit = dynamic_cast<TransmitTextBox*>(&box)) {
    transmit->RemoveSelection();
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    cursor.removeSelectedText();
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    // Without a selection, del() would delete the character to the right of the caret.
    if (edit->hasSelectedText()) edit->del();
  }
}

}  // namespace tarnwick
