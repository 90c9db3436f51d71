// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator does with the transmit box: keys, the mouse, the clipboard, undo, the
// context menu and text composed by an input method.
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <functional>

#include "window/text_boxes/transmit_text_box.h"

namespace tarnwick {

namespace {

// Turns key presses, mouse events and composed text into two basic operations: MoveCaret for the
// caret and anchor, and Edit for changes to the string. A key is claimed in event(), then
// OwnKeyPress tries it as a movement, as an edit and last as typing. Undo and Redo do not go
// through Edit, so they bring the string, the rows and the surrogate count up to date themselves
// before moving the caret. The handlers share caret_ and anchor_, which are equal when nothing is
// selected; goalX_ links successive vertical moves, and lastDoubleClick_ with pressPoint_ links a
// double click to a third press.
bool IsEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The marks that end a word for Ctrl+Left and Ctrl+Right, as in the toolkit's text boxes.
bool IsWordSeparator(QChar c) {
  // The underscore is not among the marks, so Ctrl+Right crosses rx_gain in one go. Spaces are not
  // here either: NextWord and PreviousWord test for them separately.
  switch (c.unicode()) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '@':
    case '#':
    case '$':
    case ':':
    case ';':
    case '-':
    case '<':
    case '>':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case '/':
    case '+':
    case '%':
    case '&':
    case '^':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '~':
    case '|':
    case '\\':
      return true;
    default:
      return false;
  }
}

// The keys a text box takes before the window's shortcuts see them.
bool IsEditingKey(QKeyEvent* event) {
  // The keypad flag is dropped so that the keypad's arrows, digits and Enter count as their twins
  // on the main keys.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) return true;
    switch (event->key()) {
      // Enter is claimed here although keyPressEvent then ignores it: claiming it keeps a shortcut
      // from taking it, so it arrives as an ordinary key press and passes on to the parent.
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Delete:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Backspace:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Tab:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        return true;
      default:
        break;
    }
  }
  // Combinations with Ctrl and the like are claimed only when they match one of these bindings,
  // which differ by platform. Other such combinations stay free for the window's shortcuts.
  for (QKeySequence::StandardKey key :
       {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Redo,
        QKeySequence::Undo, QKeySequence::SelectAll, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord, QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument, QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine}) {
    if (event->matches(key)) return true;
  }
  return false;
}

}  // namespace

// Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key come back
// as a normal key press, so that, say, Ctrl+Z undoes in this box even where the window binds the
// same keys.
bool TransmitTextBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEditingKey(key)) {
      key->accept();
      return true;
    }
  }
  return QFrame::event(event);
}

void TransmitTextBox::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(*event)) {
    // The transmit text has no line breaks of the operator's: Enter is the window's.
    event->ignore();
    return;
  }
  // OwnKeyPress is handed over as a callback together with the window's handler, so the box's own
  // treatment of a key runs when TypeInto calls it. Enter has already left above and reaches
  // neither.
  TypeInto(keyPress_, event, [this](QKeyEvent* e) { OwnKeyPress(e); });
}

void TransmitTextBox::OwnKeyPress(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    event->ignore();  // Tab moves on to the next control.
    return;
  }
  // Movements and commands are tried before typing, and both functions return true once they have
  // recognised the key, even if it changed nothing. Such a key must not fall through to be typed
  // or passed to the window.
  if (MoveByKey(event) || EditByKey(event)) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  const bool command =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!typed.isEmpty() && typed.at(0).isPrint() && !command) {
    // With nothing selected, start and end are both the caret and this is a plain insertion;
    // otherwise the typed text replaces the selection.
    Edit(SelectionStart(), SelectionEnd(), typed, Who::Operator, EditHistory::Kind::Typing);
    event->accept();
    return;
  }
  event->ignore();
}

bool TransmitTextBox::MoveByKey(QKeyEvent* event) {
  const auto rowStart = [this] { return rows_.Start(rows_.RowOf(caret_)); };
  const auto rowEnd = [this] {
    // End stops before the space where a row wraps, so that the caret stays on its row.
    const int row = rows_.RowOf(caret_);
    const int end = rows_.End(row, text_);
    // A wrapped row ends exactly where the next one starts, while a line break leaves a unit
    // between them. If "aaa bbb" wraps after the space, row 0 ends at 4, row 1 starts at 4, and
    // the result is 3; position 4 would already belong to row 1.
    const bool wraps = row + 1 < rows_.Count() && rows_.Start(row + 1) == end;
    return wraps && end > rows_.Start(row) && text_.at(end - 1).isSpace() ? end - 1 : end;
  };
  const auto step = [this](int direction) {
    int position = caret_ + direction;
    // A character beyond 16 bits takes two units, and the caret must not rest between them. With a
    // pair at units 3 and 4, a step right from 3 lands on 4 and goes on to 5; a step left from 5
    // goes on to 3.
    if (position > 0 && position < text_.size() && text_.at(position).isLowSurrogate() &&
        text_.at(position - 1).isHighSurrogate()) {
      position += direction;
    }
    return position;
  };
  const int size = static_cast<int>(text_.size());
  struct Target {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    // A function rather than a value, so that only the matching entry is worked out. VerticalMove
    // writes goalX_, and computing every target in advance would disturb it on each key.
    std::function<int()> where;
    bool keepsGoal;
  };
  const Target targets[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, [&] { return step(1); }, false},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, [&] { return step(-1); },
       false},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, [&] { return NextWord(caret_); },
       false},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
       [&] { return PreviousWord(caret_); }, false},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, rowStart, false},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, rowEnd, false},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, [] { return 0; },
       false},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
       [size] { return size; }, false},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
       [this] { return VerticalMove(1); }, true},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
       [this] { return VerticalMove(-1); }, true},
  };
  for (const Target& target : targets) {
    // The selecting form and the plain form share one target; which of them matched decides only
    // whether the anchor stays behind.
    const bool select = event->matches(target.select);
    if (!select && !event->matches(target.move)) continue;
    const double goal = goalX_;
    const int position = target.where();
    // Without a selection to keep, moving off it drops it where the caret goes.
    MoveCaret(position, select);
    if (target.keepsGoal) goalX_ = goal >= 0 ? goal : goalX_;
    return true;
  }
  // Pages are handled apart from the table because they scroll the view as well as move the caret.
  if (event->matches(QKeySequence::MoveToNextPage) ||
      event->matches(QKeySequence::SelectNextPage)) {
    PageMove(1, event->matches(QKeySequence::SelectNextPage));
    return true;
  }
  if (event->matches(QKeySequence::MoveToPreviousPage) ||
      event->matches(QKeySequence::SelectPreviousPage)) {
    PageMove(-1, event->matches(QKeySequence::SelectPreviousPage));
    return true;
  }
  return false;
}

// Returns the position without moving the caret, but does record the goal x. Keeping that x lets
// the caret cross a short row and come back to its old column on a longer one. Above the first row
// the result is the start of the text, below the last row its end.
int TransmitTextBox::VerticalMove(int rows) {
  const int row = rows_.RowOf(caret_);
  const double goal = goalX_ >= 0 ? goalX_ : XOf(caret_);
  const int target = row + rows;
  int position = caret_;
  if (target < 0) {
    position = 0;
  } else if (target >= rows_.Count()) {
    position = static_cast<int>(text_.size());
  } else {
    position = PositionInRow(target, goal);
  }
  goalX_ = goal;
  return position;
}

void TransmitTextBox::PageMove(int direction, bool keepAnchor) {
  const int page = RowsInSight();
  const double goal = goalX_ >= 0 ? goalX_ : XOf(caret_);
  const int row = rows_.RowOf(caret_);
  const int target = std::clamp(row + direction * page, 0, rows_.Count() - 1);
  int position = PositionInRow(target, goal);
  // No row is left in this direction, so the caret goes to the very end or start of the text. On
  // the last of 10 rows, Page Down clamps the target to 9, the row it is already on, and the caret
  // goes to the end.
  if (target == row) position = direction > 0 ? static_cast<int>(text_.size()) : 0;
  // The view scrolls by the same page as the caret before the caret moves, so the caret tends to
  // keep its height in the box.
  SetTop(top_ + direction * page);
  MoveCaret(position, keepAnchor);
  // Stored after MoveCaret, so that the next vertical move starts from this x whatever the caret
  // move did to it.
  goalX_ = goal;
}

// Skips one word or one run of marks, then the spaces after it. In "ab, cd" the stops from 0 are
// 2, 4 and 6. A line break is a stop of its own.
int TransmitTextBox::NextWord(int position) const {
  const int size = static_cast<int>(text_.size());
  if (position >= size) return size;
  if (text_.at(position) == u'\n') return position + 1;
  // A line break also counts as a space, so without this test the loops would run on into the next
  // paragraph. It checks the bound too, before any unit is read.
  const auto inParagraph = [&](int i) { return i < size && text_.at(i) != u'\n'; };
  if (IsWordSeparator(text_.at(position))) {
    ++position;
    while (inParagraph(position) && IsWordSeparator(text_.at(position))) ++position;
  } else {
    while (inParagraph(position) && !text_.at(position).isSpace() &&
           !IsWordSeparator(text_.at(position))) {
      ++position;
    }
  }
  while (inParagraph(position) && text_.at(position).isSpace()) ++position;
  return position;
}

// The mirror of NextWord, except that spaces are skipped first: in "ab, cd" the stops from 6 are
// 4, 2 and 0. Just after a line break it goes back by that break alone, so deleting a word there
// only joins the two paragraphs.
int TransmitTextBox::PreviousWord(int position) const {
  if (position <= 0) return 0;
  if (text_.at(position - 1) == u'\n') return position - 1;
  const auto before = [&](int i) { return i > 0 && text_.at(i - 1) != u'\n'; };
  while (before(position) && text_.at(position - 1).isSpace()) --position;
  if (before(position) && IsWordSeparator(text_.at(position - 1))) {
    --position;
    while (before(position) && IsWordSeparator(text_.at(position - 1))) --position;
  } else {
    while (before(position) && !text_.at(position - 1).isSpace() &&
           !IsWordSeparator(text_.at(position - 1))) {
      --position;
    }
  }
  return position;
}

// Returns true for each key it recognises, even when there is nothing to do, such as Copy without
// a selection. The order matters: the word deletions are matched before the plain Backspace and
// Delete.
bool TransmitTextBox::EditByKey(QKeyEvent* event) {
  const bool selected = caret_ != anchor_;
  if (event->matches(QKeySequence::Undo)) {
    Undo();
  } else if (event->matches(QKeySequence::Redo)) {
    Redo();
  } else if (event->matches(QKeySequence::Cut)) {
    if (selected) {
      CopyTo(QClipboard::Clipboard);
      DeleteSelection();
    }
  } else if (event->matches(QKeySequence::Copy)) {
    if (selected) CopyTo(QClipboard::Clipboard);
  } else if (event->matches(QKeySequence::Paste)) {
    PasteFrom(QClipboard::Clipboard);
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    if (selected) {
      DeleteSelection();
    } else {
      Edit(PreviousWord(caret_), caret_, {}, Who::Operator);
    }
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    if (selected) {
      DeleteSelection();
    } else {
      Edit(caret_, NextWord(caret_), {}, Who::Operator);
    }
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    const int row = rows_.RowOf(caret_);
    // The row is the one laid out on screen, not the whole paragraph. The max keeps the range from
    // running backwards should the caret stand past the row's end; it is then empty.
    Edit(caret_, std::max(caret_, rows_.End(row, text_)), {}, Who::Operator);
  } else if (event->key() == Qt::Key_Backspace &&
             !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
    if (selected) {
      DeleteSelection();
    } else if (caret_ > 0) {
      // A surrogate pair goes as a whole: removing only its low half would leave a broken
      // character in the text and upset the count of pairs.
      const int units = caret_ > 1 && text_.at(caret_ - 1).isLowSurrogate() &&
                                text_.at(caret_ - 2).isHighSurrogate()
                            ? 2
                            : 1;
      Edit(caret_ - units, caret_, {}, Who::Operator, EditHistory::Kind::Backspace);
    }
  } else if (event->matches(QKeySequence::Delete)) {
    if (selected) {
      DeleteSelection();
    } else if (caret_ < text_.size()) {
      const int units = caret_ + 1 < text_.size() && text_.at(caret_).isHighSurrogate() &&
                                text_.at(caret_ + 1).isLowSurrogate()
                            ? 2
                            : 1;
      Edit(caret_, caret_ + units, {}, Who::Operator, EditHistory::Kind::Delete);
    }
  } else {
    return false;
  }
  return true;
}

void TransmitTextBox::DeleteSelection() {
  if (caret_ != anchor_) Edit(SelectionStart(), SelectionEnd(), {}, Who::Operator);
}

void TransmitTextBox::SelectAll() {
  anchor_ = 0;
  MoveCaret(static_cast<int>(text_.size()), true);
  SetDesktopSelection();
}

void TransmitTextBox::CopyTo(int mode) const {
  // Without this, copying with nothing selected would replace the clipboard's contents with an
  // empty string.
  if (caret_ == anchor_) return;
  QGuiApplication::clipboard()->setText(SelectedText(), static_cast<QClipboard::Mode>(mode));
}

// Only some platforms, such as X11, have a selection that a middle click pastes. When nothing is
// selected here, the desktop keeps the selection it had.
void TransmitTextBox::SetDesktopSelection() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (caret_ != anchor_ && clipboard->supportsSelection()) CopyTo(QClipboard::Selection);
}

void TransmitTextBox::PasteFrom(int mode) {
  const QMimeData* data =
      QGuiApplication::clipboard()->mimeData(static_cast<QClipboard::Mode>(mode));
  if (data == nullptr || !data->hasText()) return;
  QString text = data->text();
  // Must come before the loop: "a\r\nb" becomes "a\nb", whereas turning each unit on its own would
  // give two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  // An empty paste would otherwise delete the selection.
  if (text.isEmpty()) return;
  Edit(SelectionStart(), SelectionEnd(), text, Who::Operator);
}

void TransmitTextBox::Undo() {
  const std::optional<EditHistory::Step> step = history_.TakeUndo();
  if (!step) return;
  text_.replace(step->at, step->inserted.size(), step->removed);
  // The rows are told of the change after the string has it, with the lengths the other way round
  // from the edit. If "abc" had replaced "x" at 4, undo puts "x" over units 4 to 6 and reports 3
  // units out and 1 in.
  rows_.Change(text_, Measure(), step->at, static_cast<int>(step->inserted.size()),
               static_cast<int>(step->removed.size()));
  // Counted afresh over the whole text, as CharacterCount depends on it. This takes time in
  // proportion to the text, unlike a caret move.
  surrogatePairs_ = 0;
  for (qsizetype i = 0; i + 1 < text_.size(); ++i) {
    if (text_.at(i).isHighSurrogate() && text_.at(i + 1).isLowSurrogate()) ++surrogatePairs_;
  }
  // As in the toolkit's box, the caret comes back where it was, with nothing selected.
  MoveCaret(step->caretBefore, false);
  // The text may now have fewer rows, which could leave the top row beyond the last one allowed.
  top_ = std::min(top_, MaxTop());
  update();
}

void TransmitTextBox::Redo() {
  const std::optional<EditHistory::Step> step = history_.TakeRedo();
  if (!step) return;
  text_.replace(step->at, step->removed.size(), step->inserted);
  rows_.Change(text_, Measure(), step->at, static_cast<int>(step->removed.size()),
               static_cast<int>(step->inserted.size()));
  surrogatePairs_ = 0;
  for (qsizetype i = 0; i + 1 < text_.size(); ++i) {
    if (text_.at(i).isHighSurrogate() && text_.at(i + 1).isLowSurrogate()) ++surrogatePairs_;
  }
  // Unlike Undo, which returns to the caret's place before the edit, this puts it after the text
  // inserted again: 4 plus 3 units gives 7.
  MoveCaret(step->at + static_cast<int>(step->inserted.size()), false);
  top_ = std::min(top_, MaxTop());
  update();
}

void TransmitTextBox::SelectWordAt(int position) {
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
  words.setPosition(position);
  int start = position;
  int end = position;
  // Inside a word or at its start, the selection runs to the word's end; at its end it runs back
  // to the start. In "ab cd", positions 0, 1 and 2 all select units 0 to 2. At a boundary that is
  // neither, start and end stay equal and nothing is selected.
  if (!words.isAtBoundary() || (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
    if (!(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
      start = static_cast<int>(words.toPreviousBoundary());
      words.setPosition(position);
    }
    end = static_cast<int>(words.toNextBoundary());
  } else if (words.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
    end = position;
    start = static_cast<int>(words.toPreviousBoundary());
  }
  // The finder returns -1 when there is no further boundary; the selection then stays as it was.
  if (start < 0 || end < 0) return;
  anchor_ = start;
  MoveCaret(end, true);
}

void TransmitTextBox::SelectParagraphAt(int position) {
  // Position 0 is handled apart because lastIndexOf reads a start of -1 as the last unit of the
  // text. In "ab\ncd", position 4 finds the break at 2 and selects 3 to 5; the break itself is
  // left out.
  const qsizetype before = position > 0 ? text_.lastIndexOf(u'\n', position - 1) : -1;
  const qsizetype after = text_.indexOf(u'\n', position);
  anchor_ = static_cast<int>(before + 1);
  MoveCaret(after < 0 ? static_cast<int>(text_.size()) : static_cast<int>(after), true);
}

void TransmitTextBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (QGuiApplication::clipboard()->supportsSelection()) {
      // Dropping the selection first makes the paste insert at the click instead of replacing what
      // was selected.
      MoveCaret(PositionAt(event->position()), false);
      PasteFrom(QClipboard::Selection);
    }
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Qt has no triple click event: the third press arrives as an ordinary one. It counts as triple
  // if it comes soon enough after the double click and close enough to it.
  const bool tripleClick =
      lastDoubleClick_ >= 0 &&
      now - lastDoubleClick_ < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
      (event->position().toPoint() - pressPoint_).manhattanLength() <
          QGuiApplication::styleHints()->startDragDistance();
  // Cleared at each left press, so that a fourth press places the caret again.
  lastDoubleClick_ = -1;
  pressPoint_ = event->position().toPoint();
  const int position = PositionAt(event->position());
  if (tripleClick) {
    SelectParagraphAt(position);
  } else {
    // With Shift the anchor stays, and the click extends the selection.
    MoveCaret(position, event->modifiers() & Qt::ShiftModifier);
  }
  goalX_ = -1;
  selecting_ = true;
  event->accept();
}

void TransmitTextBox::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  MoveCaret(PositionAt(event->position()), true);
  event->accept();
}

void TransmitTextBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && selecting_) {
    selecting_ = false;
    // The desktop's selection is set once, at the release, rather than at each move of the drag.
    SetDesktopSelection();
  }
  event->accept();
}

void TransmitTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  SelectWordAt(PositionAt(event->position()));
  lastDoubleClick_ = QDateTime::currentMSecsSinceEpoch();
  pressPoint_ = event->position().toPoint();
  // Moving the mouse before the second release must not alter the selected word. The release then
  // does nothing for the selection, which is why the desktop is given it here.
  selecting_ = false;
  SetDesktopSelection();
  event->accept();
}

void TransmitTextBox::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  const int before = top_;
  // A notch is 120 units, and a positive delta scrolls towards the start: at 3 lines a notch, a
  // delta of 120 takes top row 10 to 7.
  if (notches != 0) SetTop(top_ - notches * QApplication::wheelScrollLines());
  // At the end of its scrolling the box lets the window scroll instead.
  event->setAccepted(top_ != before);
}

// Built anew for each opening, since what is enabled is decided here from the selection, the
// history and the clipboard of the moment.
std::unique_ptr<QMenu> TransmitTextBox::ContextMenu() {
  auto menu = std::make_unique<QMenu>();
  const bool selected = caret_ != anchor_;
  const auto add = [&](const QString& text, QKeySequence::StandardKey key, const char* icon,
                       bool enabled, auto act) {
    QString caption = text;
    const QKeySequence shortcut(key);
    // Text after a tab is shown in the menu's shortcut column. It is only a caption, so the action
    // binds no key; the keys themselves are handled in EditByKey. Delete passes UnknownKey, which
    // gives an empty sequence and no caption.
    if (!shortcut.isEmpty()) caption += u'\t' + shortcut.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), caption);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, this, act);
  };
  add(QStringLiteral("&Undo"), QKeySequence::Undo, "edit-undo", history_.CanUndo(),
      [this] { Undo(); });
  add(QStringLiteral("&Redo"), QKeySequence::Redo, "edit-redo", history_.CanRedo(),
      [this] { Redo(); });
  menu->addSeparator();
  add(QStringLiteral("Cu&t"), QKeySequence::Cut, "edit-cut", selected, [this] {
    CopyTo(QClipboard::Clipboard);
    DeleteSelection();
  });
  add(QStringLiteral("&Copy"), QKeySequence::Copy, "edit-copy", selected,
      [this] { CopyTo(QClipboard::Clipboard); });
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  add(QStringLiteral("&Paste"), QKeySequence::Paste, "edit-paste",
      clipboard != nullptr && clipboard->hasText(), [this] { PasteFrom(QClipboard::Clipboard); });
  add(QStringLiteral("Delete"), QKeySequence::UnknownKey, "edit-delete", selected,
      [this] { DeleteSelection(); });
  menu->addSeparator();
  add(QStringLiteral("Select All"), QKeySequence::SelectAll, "edit-select-all", !text_.isEmpty(),
      [this] { SelectAll(); });
  return menu;
}

void TransmitTextBox::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu = ContextMenu();
  // Blocks until the menu closes, so the menu outlives the chosen action and is destroyed on
  // return.
  menu->exec(event->globalPos());
}

void TransmitTextBox::inputMethodEvent(QInputMethodEvent* event) {
  const bool commits = !event->commitString().isEmpty() || event->replacementLength() > 0;
  if (commits) {
    int from = SelectionStart();
    int to = SelectionEnd();
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
      // The replacement is counted from the caret: at caret 5, a start of -2 and a length of 2
      // replace units 3 to 5. Both ends are clamped to the text, since the numbers come from the
      // input method.
      from = std::clamp(caret_ + event->replacementStart(), 0, static_cast<int>(text_.size()));
      to = std::clamp(from + event->replacementLength(), from, static_cast<int>(text_.size()));
    }
    Edit(from, to, event->commitString(), Who::Operator, EditHistory::Kind::Typing);
  }
  // Text still being composed is kept beside text_, not in it, so it enters neither the undo
  // history nor the character count. An empty string here ends the composition.
  preedit_ = event->preeditString();
  preeditCaret_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) preeditCaret_ = attribute.start;
  }
  update(rect());
  updateMicroFocus();
  event->accept();
}

QVariant TransmitTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The input method sees the caret's paragraph near the caret: enough for its context,
  // without handing it a megabyte.
  constexpr int kAround = 256;
  const QStringView before =
      QStringView(text_).mid(std::max(0, caret_ - kAround), std::min(caret_, kAround));
  const QStringView after = QStringView(text_).mid(caret_, kAround);
  const qsizetype lineStart = before.lastIndexOf(u'\n');
  const qsizetype lineEnd = after.indexOf(u'\n');
  // Turns the excerpt's index into a position in the text. With the caret at 1000 the excerpt
  // starts at 744; a line break at 990 has index 246 in it, so from is 744 + 247 = 991.
  const int from = caret_ - static_cast<int>(before.size()) +
                   static_cast<int>(lineStart < 0 ? 0 : lineStart + 1);
  const int to = caret_ + static_cast<int>(lineEnd < 0 ? after.size() : lineEnd);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle:
      return CaretRect(caret_).adjusted(1, 1, -1, -1);
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return caret_ - from;
    case Qt::ImAnchorPosition:
      // The cursor, the anchor and the surrounding text must all count from the same start. An
      // anchor outside the excerpt is brought to its nearer edge.
      return std::clamp(anchor_, from, to) - from;
    case Qt::ImSurroundingText:
      return text_.mid(from, to - from);
    case Qt::ImCurrentSelection:
      return SelectedText();
    case Qt::ImAbsolutePosition:
      return caret_;
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    default:
      return QFrame::inputMethodQuery(query);
  }
}

}  // namespace tarnwick
