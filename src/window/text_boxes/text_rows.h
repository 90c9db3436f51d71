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

  int Count() const { return static_cast<int>(starts_.size()); }
  int Start(int row) const { return starts_[static_cast<size_t>(row)]; }
  // Where the row's characters end: the next row's start, less the line break that ends it.
  int End(int row, const QString& text) const;
  // The row a caret at `position` stands on: a position where a row wraps is the start of the
  // next row; the end of a paragraph is on its last row.
  int RowOf(int position) const;

 private:
  std::vector<int> starts_{0};
};

// How far into its row the character at `position` starts (a caret there stands at this x).
double RowX(const QString& text, const TextRows::Measure& measure, int rowStart, int position);
// The caret position of a row, [rowStart, rowEnd], nearest to `x`.
int RowPositionAt(const QString& text, const TextRows::Measure& measure, int rowStart, int rowEnd,
                  double x);

}  // namespace tarnwick
