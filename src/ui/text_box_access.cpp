#include "ui/text_box_access.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "ui/station_text.h"

namespace tarnwick {

namespace {

// The memo's text with its paragraph separators, one unit per document position.
QString RawText(const QPlainTextEdit& memo) {
  return memo.document()->toRawText();
}

QString WindowTextOf(const QWidget& box) {
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&box)) return RawText(*memo);
  if (const auto* edit = qobject_cast<const QLineEdit*>(&box)) return edit->text();
  return {};
}

}  // namespace

std::string BoxText(const QWidget& box) {
  return ToStationText(WindowTextOf(box));
}

void SetBoxText(QWidget& box, std::string_view text) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    memo->setPlainText(ToWindowText(text));
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::Start);
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    edit->setText(ToWindowText(text));
    edit->setCursorPosition(0);
  }
}

void InsertAtCaret(QWidget& box, std::string_view text) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    cursor.insertText(ToWindowText(text));
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    edit->insert(ToWindowText(text));
  }
}

BoxSelection SelectionOf(const QWidget& box) {
  int startUnit = 0;
  int endUnit = 0;
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&box)) {
    const QTextCursor cursor = memo->textCursor();
    startUnit = cursor.selectionStart();
    endUnit = cursor.selectionEnd();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&box)) {
    startUnit = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    endUnit = edit->hasSelectedText() ? edit->selectionEnd() : startUnit;
  }
  const QString text = WindowTextOf(box);
  const int start = CharacterIndexOf(text, startUnit);
  return BoxSelection{start, CharacterIndexOf(text, endUnit) - start};
}

void SelectInBox(QWidget& box, int start, int length) {
  const QString text = WindowTextOf(box);
  const int count = CharacterCount(text);
  start = std::clamp(start, 0, count);
  length = std::clamp(length, 0, count - start);
  const int startUnit = UnitIndexOf(text, start);
  const int endUnit = UnitIndexOf(text, start + length);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(startUnit);
    cursor.setPosition(endUnit, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    if (endUnit > startUnit) {
      edit->setSelection(startUnit, endUnit - startUnit);
    } else {
      edit->setCursorPosition(startUnit);
    }
  }
}

void RemoveSelected(QWidget& box) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) {
    QTextCursor cursor = memo->textCursor();
    cursor.removeSelectedText();
    memo->setTextCursor(cursor);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&box)) {
    if (edit->hasSelectedText()) edit->del();
  }
}

}  // namespace tarnwick
