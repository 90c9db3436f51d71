// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QString>
#include <memory>

#include "window/text_boxes/character_widths.h"
#include "window/text_boxes/edit_history.h"
#include "window/text_boxes/key_press.h"
#include "window/text_boxes/text_rows.h"

class QMenu;
class QPainterPath;

namespace tarnwick {

// The transmit text: a box that wraps its text at its width, with no scroll bars, and that
// Enter does not break (it passes on to the window). It looks and answers the operator as the
// toolkit's plain text box does, but holds its text as one string and lays out and paints only
// the rows in sight: a caret's blink or a character cut from the front for sending costs the
// same with a megabyte in the box as with a line, and so does the memory beside the text.
//
// Positions are the string's UTF-16 units; the station's positions count characters, which
// differ only past a character beyond 16 bits (see CharacterOf and UnitOf).
class TransmitTextBox : public QFrame {
 public:
  explicit TransmitTextBox(QWidget* parent);
  ~TransmitTextBox() override;

  void SetKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }

  const QString& Text() const { return text_; }
  int CharacterCount() const { return static_cast<int>(text_.size()) - surrogatePairs_; }
  int UnitOf(int character) const;
  int CharacterOf(int unit) const;

  int Caret() const { return caret_; }
  int Anchor() const { return anchor_; }
  int SelectionStart() const { return std::min(caret_, anchor_); }
  int SelectionEnd() const { return std::max(caret_, anchor_); }
  QString SelectedText() const;

  // What the station does to the text. These leave the clipboard and the selection of the
  // desktop alone, and end the operator's undo history: undo must never put back a character
  // that has gone on the air.
  void SetText(const QString& text);  // the caret at the start
  void Select(int anchor, int caret);
  void InsertAtCaret(const QString& text);
  void RemoveSelection();

  // Where a caret at `position` is drawn, in the box's coordinates.
  QRect CaretRect(int position) const;
  int TopRow() const { return top_; }
  const TextRows& Rows() const { return rows_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  enum class Who { Operator, Station };

  // The one way the text changes: [from, to) becomes `with`, the caret after it.
  void Edit(int from, int to, const QString& with, Who who,
            EditHistory::Kind kind = EditHistory::Kind::Other);
  // Moves the caret (and the anchor, unless the selection is kept), shows it and keeps it in
  // sight.
  void MoveCaret(int position, bool keepAnchor);
  void ShowCaretNow();
  void EnsureCaretVisible();
  int TopBringingUp(int row, double areaHeight, double inkHeight) const;
  void SetTop(int row);
  void Relayout();
  void UpdateCaret();

  TextRows::Measure Measure() const;
  QRect TextArea() const;
  double RowY(int row) const;
  bool StartsParagraph(int row) const;
  int ParagraphFirstRow(int row) const;
  int RowsInSight() const;
  int MaxTop() const;
  bool CaretShown() const;
  // The caret position nearest to a point of the box.
  int PositionAt(QPointF point) const;
  // The caret position of a row nearest to `x` (the box's text coordinates).
  int PositionInRow(int row, double x) const;
  double XOf(int position) const;
  void PaintRow(QPainter& painter, int row);
  QPainterPath SelectionOfRow(int row) const;

  // Keys (transmit_text_box_keys.cpp).
  void OwnKeyPress(QKeyEvent* event);
  bool MoveByKey(QKeyEvent* event);
  bool EditByKey(QKeyEvent* event);
  int NextWord(int position) const;
  int PreviousWord(int position) const;
  int VerticalMove(int rows);
  void PageMove(int direction, bool keepAnchor);
  // The clipboard and the undo history.
  void CopyTo(int mode) const;
  void PasteFrom(int mode);
  void DeleteSelection();
  void Undo();
  void Redo();
  void SelectAll();
  void SetDesktopSelection() const;
  std::unique_ptr<QMenu> ContextMenu();
  void SelectWordAt(int position);
  void SelectParagraphAt(int position);

  QString text_;
  int surrogatePairs_ = 0;
  int caret_ = 0;
  int anchor_ = 0;
  // The x that Up and Down keep to, or negative when the next vertical move takes the caret's.
  double goalX_ = -1;
  int top_ = 0;
  std::unique_ptr<CharacterWidths> widths_;
  TextRows rows_;
  double laidWidth_ = -1;
  EditHistory history_;
  KeyPressHandler keyPress_;
  QBasicTimer blink_;
  bool caretOn_ = false;
  QString preedit_;
  int preeditCaret_ = 0;
  // Mouse selection: the press that started it, and what a double or triple click selected.
  bool selecting_ = false;
  QPoint pressPoint_;
  qint64 lastDoubleClick_ = -1;
};

}  // namespace tarnwick
