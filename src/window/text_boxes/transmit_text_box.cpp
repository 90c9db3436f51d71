// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/transmit_text_box.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// The toolkit's plain text box leaves this margin around its text.
constexpr int kMargin = 4;
constexpr double kCaretWidth = 1;

bool IsPairAt(QStringView text, qsizetype i) {
  return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

int PairsIn(QStringView text) {
  int pairs = 0;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (IsPairAt(text, i)) ++pairs;
  }
  return pairs;
}

// Every kind of line end the desktop may hand over becomes the station's one line break.
QString WithLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

}  // namespace

TransmitTextBox::TransmitTextBox(QWidget* parent)
    : QFrame(parent), widths_(std::make_unique<CharacterWidths>(font())) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The frame and the text's background cover the whole box: a blink repaints the caret's few
  // pixels and nothing of the window behind.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::WheelFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setCursor(Qt::IBeamCursor);
  Relayout();
}

TransmitTextBox::~TransmitTextBox() = default;

int TransmitTextBox::UnitOf(int character) const {
  if (surrogatePairs_ == 0) return std::clamp(character, 0, static_cast<int>(text_.size()));
  return UnitIndexOf(text_, std::max(0, character));
}

int TransmitTextBox::CharacterOf(int unit) const {
  if (surrogatePairs_ == 0) return std::clamp(unit, 0, static_cast<int>(text_.size()));
  return CharacterIndexOf(text_, unit);
}

QString TransmitTextBox::SelectedText() const {
  return text_.mid(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TransmitTextBox::SetText(const QString& text) {
  history_.Clear();
  text_ = WithLineBreaks(text);
  surrogatePairs_ = PairsIn(text_);
  caret_ = anchor_ = 0;
  goalX_ = -1;
  top_ = 0;
  Relayout();
  ShowCaretNow();
  update();
  updateMicroFocus();
}

void TransmitTextBox::Select(int anchor, int caret) {
  const int size = static_cast<int>(text_.size());
  anchor_ = std::clamp(anchor, 0, size);
  caret_ = std::clamp(caret, 0, size);
  goalX_ = -1;
  history_.Seal();
  caretOn_ = hasFocus();
  EnsureCaretVisible();
  update();
  updateMicroFocus();
}

void TransmitTextBox::InsertAtCaret(const QString& text) {
  Edit(SelectionStart(), SelectionEnd(), WithLineBreaks(text), Who::Station);
}

void TransmitTextBox::RemoveSelection() {
  if (caret_ != anchor_) Edit(SelectionStart(), SelectionEnd(), {}, Who::Station);
}

void TransmitTextBox::Edit(int from, int to, const QString& with, Who who, EditHistory::Kind kind) {
  const QString removed = text_.mid(from, to - from);
  if (who == Who::Operator) {
    history_.Record({from, removed, with, caret_, anchor_, kind});
  } else {
    history_.Clear();
  }
  surrogatePairs_ += PairsIn(with) - PairsIn(removed);
  if (who == Who::Station && from == 0 && with.isEmpty()) {
    // A character taken for sending: the string drops its front without moving the rest, and
    // the rows stay where they are, so that it costs the same with a megabyte waiting.
    text_.remove(0, to);
    rows_.CutFront(text_, to);
  } else {
    text_.replace(from, to - from, with);
    rows_.Change(text_, Measure(), from, to - from, static_cast<int>(with.size()));
  }
  caret_ = anchor_ = from + static_cast<int>(with.size());
  goalX_ = -1;
  top_ = std::min(top_, MaxTop());
  ShowCaretNow();
  EnsureCaretVisible();
  update();
  updateMicroFocus();
}

void TransmitTextBox::MoveCaret(int position, bool keepAnchor) {
  const int old = caret_;
  const int oldAnchor = anchor_;
  caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (!keepAnchor) anchor_ = caret_;
  history_.Seal();
  ShowCaretNow();
  EnsureCaretVisible();
  if (old != caret_ || oldAnchor != anchor_) update();
  updateMicroFocus();
}

void TransmitTextBox::ShowCaretNow() {
  caretOn_ = hasFocus();
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flashTime >= 2) {
    blink_.start(flashTime / 2, this);
  } else {
    blink_.stop();
  }
  UpdateCaret();
}

void TransmitTextBox::UpdateCaret() {
  update(CaretRect(caret_));
}

void TransmitTextBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QFrame::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  if (caret_ != anchor_ && style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected) == 0) {
    caretOn_ = false;
  }
  UpdateCaret();
}

bool TransmitTextBox::CaretShown() const {
  return caretOn_ && hasFocus();
}

TextRows::Measure TransmitTextBox::Measure() const {
  return {widths_.get(), std::max(0, TextArea().width() - 2 * kMargin) * 1.0};
}

QRect TransmitTextBox::TextArea() const {
  return contentsRect();
}

bool TransmitTextBox::StartsParagraph(int row) const {
  return row == 0 || text_.at(rows_.Start(row) - 1) == u'\n';
}

int TransmitTextBox::ParagraphFirstRow(int row) const {
  while (!StartsParagraph(row)) --row;
  return row;
}

// The toolkit's box scrolls by whole lines, and places them as it does: at the top its margin
// stands above the first row; scrolled to the start of a paragraph, that row stands at the top
// edge; scrolled into a paragraph, the top row stands a pixel lower, the row above showing its
// last pixel line.
double TransmitTextBox::RowY(int row) const {
  const double height = widths_->LineHeight();
  double topY = 1;
  if (top_ == 0) {
    topY = kMargin;
  } else if (StartsParagraph(top_)) {
    topY = 0;
  } else {
    topY = height - std::floor(widths_->Ascent() + widths_->Descent());
  }
  return (row - top_) * height + topY;
}

// The rows that fit in the box below its margin, as its scrolling counts them.
int TransmitTextBox::RowsInSight() const {
  const double visible = TextArea().height() - kMargin - 1;
  return std::max(1, static_cast<int>(std::floor(visible / widths_->LineHeight())));
}

int TransmitTextBox::MaxTop() const {
  return std::max(0, rows_.Count() - RowsInSight());
}

void TransmitTextBox::SetTop(int row) {
  row = std::clamp(row, 0, MaxTop());
  if (row == top_) return;
  top_ = row;
  update();
  updateMicroFocus();
}

void TransmitTextBox::EnsureCaretVisible() {
  const int row = rows_.RowOf(caret_);
  const double areaHeight = TextArea().height();
  const double inkHeight = widths_->Ascent() + widths_->Descent();
  if (row < top_ || RowY(row) < 0) {
    SetTop(row);
    return;
  }
  if (RowY(row) + inkHeight < areaHeight) return;
  SetTop(TopBringingUp(row, areaHeight, inkHeight));
}

// Below the bottom edge: the caret's row comes up as the toolkit's box brings it, the rows above
// it counted paragraph by paragraph back from it until they fill the box, then lines of that
// paragraph dropped off the top until the caret's row fits. Worked out from the rows in sight
// alone: with a megabyte in one paragraph, walking back to its start took half of each
// character sent (text_box_bench).
int TransmitTextBox::TopBringingUp(int row, double areaHeight, double inkHeight) const {
  const double height = widths_->LineHeight();
  // The paragraph counted back to is the last to start at least `fill` rows above the caret's
  // (the first paragraph when none does); `after` is the next one to start, if one does so
  // before the caret's row. (The heights are whole or 1/64 pixels: these products are exact.)
  int fill = std::max(0, static_cast<int>(std::ceil((areaHeight - inkHeight) / height)));
  while (fill > 0 && (fill - 1) * height + inkHeight >= areaHeight) --fill;
  while (fill * height + inkHeight < areaHeight) ++fill;
  const int last = std::max(0, row - fill);
  int after = -1;
  for (int r = last + 1; r <= row && after < 0; ++r) {
    if (StartsParagraph(r)) after = r;
  }
  const double above = last < rows_.FirstParagraphRows() ? -kMargin : 0;
  // The top that leaves the caret's row, with the margin above the first, within the box.
  int below = static_cast<int>(std::floor((areaHeight + above - inkHeight) / height));
  while (below * height + inkHeight - above > areaHeight) --below;
  while ((below + 1) * height + inkHeight - above <= areaHeight) ++below;
  const int top = std::max(0, row - below);
  // Past the end of the paragraph counted back to, the toolkit's box stops at the next one.
  if (after >= 0) return top >= after ? after : top;
  if (top <= row) return top;
  // A box lower than a row's ink, the top past the caret's row: back to the caret's paragraph
  // if that ends before it.
  for (int r = row + 1; r <= top; ++r) {
    if (r == rows_.Count() || StartsParagraph(r)) return ParagraphFirstRow(row);
  }
  return top;
}

void TransmitTextBox::Relayout() {
  rows_.Lay(text_, Measure());
  laidWidth_ = Measure().width;
  top_ = std::min(top_, MaxTop());
}

double TransmitTextBox::XOf(int position) const {
  const int row = rows_.RowOf(position);
  return kMargin + RowX(text_, Measure(), rows_.Start(row), position);
}

QRect TransmitTextBox::CaretRect(int position) const {
  const int row = rows_.RowOf(position);
  const QRectF caret(XOf(position), RowY(row), kCaretWidth, widths_->LineHeight());
  return caret.toAlignedRect().adjusted(-1, -1, 1, 1).translated(TextArea().topLeft());
}

int TransmitTextBox::PositionInRow(int row, double x) const {
  const int start = rows_.Start(row);
  int end = rows_.End(row, text_);
  // A row that wraps ends before its last space, as the End key takes it.
  const bool wraps = row + 1 < rows_.Count() && rows_.Start(row + 1) == end;
  if (wraps && end > start && text_.at(end - 1).isSpace()) --end;
  return RowPositionAt(text_, Measure(), start, end, x - kMargin);
}

int TransmitTextBox::PositionAt(QPointF point) const {
  const QPointF local = point - TextArea().topLeft();
  const double height = widths_->LineHeight();
  const double fromTop = top_ == 0 ? local.y() - kMargin : local.y() - 1;
  const int row =
      std::clamp(top_ + static_cast<int>(std::floor(fromTop / height)), 0, rows_.Count() - 1);
  return PositionInRow(row, local.x());
}

void TransmitTextBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QRect area = TextArea();
  QPainter painter(this);
  painter.setClipRect(area.intersected(event->rect()));
  painter.translate(area.topLeft());
  painter.fillRect(QRect(QPoint(0, 0), area.size()), palette().brush(QPalette::Base));
  painter.setFont(font());
  const QRect dirty = event->rect().translated(-area.topLeft());
  const double height = widths_->LineHeight();
  // The row above the top one shows its last pixel line when it is of the same paragraph.
  for (int row = StartsParagraph(top_) ? top_ : top_ - 1; row < rows_.Count(); ++row) {
    const double y = RowY(row);
    if (y >= area.height() || y >= dirty.bottom() + 1) break;
    if (y + height <= dirty.top()) continue;
    PaintRow(painter, row);
  }
}

void TransmitTextBox::PaintRow(QPainter& painter, int row) {
  const TextRows::Measure measure = Measure();
  const int start = rows_.Start(row);
  const int end = rows_.End(row, text_);
  const double y = RowY(row);
  const double height = widths_->LineHeight();
  const double baseline = y + widths_->Ascent();
  // The row drawn as the toolkit draws a line: the runs between tabs, each where the row's
  // advances put it.
  const auto drawText = [&] {
    int runStart = start;
    for (int i = start; i <= end; ++i) {
      if (i < end && text_.at(i) != u'\t') continue;
      if (i > runStart) {
        painter.drawText(QPointF(kMargin + RowX(text_, measure, start, runStart), baseline),
                         text_.mid(runStart, i - runStart));
      }
      runStart = i + 1;
    }
  };
  painter.setPen(palette().color(QPalette::Text));
  drawText();

  const QPainterPath selected = SelectionOfRow(row);
  if (!selected.isEmpty()) {
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter.save();
    painter.fillPath(selected, palette().brush(group, QPalette::Highlight));
    painter.setClipPath(selected, Qt::IntersectClip);
    painter.setPen(palette().color(group, QPalette::HighlightedText));
    drawText();
    painter.restore();
  }

  if (!preedit_.isEmpty() && rows_.RowOf(caret_) == row) {
    // Text being composed stands at the caret, underlined, over what follows it.
    const double x = XOf(caret_);
    const QFontMetricsF metrics(font());
    painter.save();
    painter.fillRect(QRectF(x, y, metrics.horizontalAdvance(preedit_) + kCaretWidth, height),
                     palette().brush(QPalette::Base));
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.drawText(QPointF(x, baseline), preedit_);
    painter.restore();
    if (CaretShown()) {
      const double caretX = x + metrics.horizontalAdvance(preedit_.left(preeditCaret_));
      painter.fillRect(QRectF(caretX, y, kCaretWidth, height), palette().brush(QPalette::Text));
    }
    return;
  }

  if (CaretShown() && rows_.RowOf(caret_) == row) {
    // The caret inverts what lies under it, smoothed at its fractional place.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    const QFontMetricsF metrics(font());
    painter.fillRect(QRectF(XOf(caret_), y, kCaretWidth, metrics.ascent() + metrics.descent()),
                     palette().brush(QPalette::Text));
    painter.restore();
  }
}

// The selection's part of a row, as the toolkit's layout highlights it: the selected characters
// (their ends on whole pixels) but not the spaces a row ends with; a row selected through its
// whole width up to the end of its ink; and a selected line break as a small block after it.
QPainterPath TransmitTextBox::SelectionOfRow(int row) const {
  QPainterPath path;
  const int selectionStart = SelectionStart();
  const int selectionEnd = SelectionEnd();
  if (selectionStart == selectionEnd) return path;
  const int start = rows_.Start(row);
  const int end = rows_.End(row, text_);
  const bool endsParagraph = end == text_.size() || text_.at(end) == u'\n';
  const int length = end - start + (endsParagraph ? 1 : 0);
  if (start > selectionEnd || start + length <= selectionStart) return path;
  int inkEnd = end;
  while (inkEnd > start && text_.at(inkEnd - 1).isSpace()) --inkEnd;
  const TextRows::Measure measure = Measure();
  const double y = RowY(row);
  const double height = widths_->LineHeight();
  const double inkRight = kMargin + RowX(text_, measure, start, inkEnd);
  const bool startsHere = selectionStart >= start;
  const bool endsHere = selectionEnd < start + length;
  if (inkEnd > start && (startsHere || endsHere)) {
    const int from = std::max(selectionStart, start);
    const int to = std::min(selectionEnd, inkEnd);
    if (from < to) {
      const double left = std::floor(kMargin + RowX(text_, measure, start, from));
      const double right = std::ceil(kMargin + RowX(text_, measure, start, to));
      path.addRect(QRectF(left, y, right - left, height));
    }
  } else if (inkEnd > start) {
    path.addRect(QRectF(kMargin, y, inkRight - kMargin, height));
  }
  if (!endsHere && endsParagraph) path.addRect(QRectF(inkRight, y, height / 4, height));
  return path;
}

void TransmitTextBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (Measure().width != laidWidth_) Relayout();
}

void TransmitTextBox::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    widths_ = std::make_unique<CharacterWidths>(font());
    Relayout();
    update();
    updateMicroFocus();
  } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange ||
             event->type() == QEvent::ActivationChange || event->type() == QEvent::StyleChange) {
    update();
  }
}

void TransmitTextBox::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  ShowCaretNow();
  update();
}

void TransmitTextBox::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  blink_.stop();
  caretOn_ = false;
  update();
}

}  // namespace tarnwick
