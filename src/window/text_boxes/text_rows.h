// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "window/text_boxes/character_widths.h"

namespace tarnwick {

// How a text wraps into rows of a given width, as the toolkit's text layout wraps a paragraph:
// at the places where a line may break (after a space, after a hyphen...), the spaces at the
// end of a row hanging past its edge, and a word longer than a row broken wherever it must be.
// '\n' ends a paragraph; tab stops count from each row's start. Only the rows' starts are kept: a
// few bytes a row, whatever the characters hold.
class TextRows {
 public:
  struct Measure {
    const CharacterWidths* widths = nullptr;
    double width = 0;
  };

  // Lays out the whole text.
  void Lay(const QString& text, const Measure& measure);
  // The text has changed: `removed` units at `at` gave way to `added` units. Lays out again
  // from the row before the change until the rows fall back on their old starts.
  void Change(const QString& text, const Measure& measure, int at, int removed, int added);
  // The first `units` of the text have gone on the air. The rows stay where they were: the
  // first loses them and those emptied go, and nothing is laid out again. (Laid out again
  // from its start, a paragraph of a phrase said over and over may move every row by a word
  // with each character sent.)
  void CutFront(const QString& text, int units);

  int Count() const { return static_cast<int>(starts_.size() - first_); }
  int Start(int row) const { return starts_[first_ + static_cast<size_t>(row)] - base_; }
  // Where the row's characters end: the next row's start, less the line break that ends it.
  int End(int row, const QString& text) const;
  // The row a caret at `position` stands on: a position where a row wraps is the start of the
  // next row; the end of a paragraph is on its last row.
  int RowOf(int position) const;
  // The rows of the text's first paragraph: the first row of the second, or Count() when
  // there is one paragraph.
  int FirstParagraphRows() const {
    return second_ == kNone ? Count() : static_cast<int>(second_ - first_);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Takes the rows out of the form that CutFront leaves them in.
  void Settle();
  // Finds the second paragraph's first row from row `from` on.
  void FindSecond(const QString& text, int from);

  // The rows' starts from first_ on, each base_ past its place in the text: a cut at the front
  // moves every row by base_ and drops the rows it empties by first_, whatever the length of
  // the text.
  std::vector<int> starts_{0};
  size_t first_ = 0;
  int base_ = 0;
  // Where in starts_ the second paragraph's first row is, or kNone.
  size_t second_ = kNone;
};

// How far into its row the character at `position` starts (a caret there stands at this x).
double RowX(const QString& text, const TextRows::Measure& measure, int rowStart, int position);
// The caret position of a row, [rowStart, rowEnd], nearest to `x`.
int RowPositionAt(const QString& text, const TextRows::Measure& measure, int rowStart, int rowEnd,
                  double x);

}  // namespace tarnwick
