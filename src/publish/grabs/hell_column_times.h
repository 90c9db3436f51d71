// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace tarnwick {

// When each column of the Hell display was heard, for the time scale under its grab. A block
// paints one pixel of the display's newest column; the fourteenth finishes it and the display
// moves left by a column. Columns do not stand for equal times: while the station transmits it
// hears nothing and the display stands still, so each column's time is kept as it was heard.
class HellColumnTimes {
 public:
  explicit HellColumnTimes(int columns);

  // One block heard at `utcSeconds`, before it is painted: `hellRow` is the station's HellRow
  // then, the cell row the block goes to (0, the cell's last, finishes the column).
  void Add(double utcSeconds, int hellRow);

  // When the last block of each column of the display was heard, oldest (leftmost) first; NaN
  // for a column the station has not heard since it started.
  std::span<const double> Times() const { return times_; }

  // The time the display's heard columns cover, from the oldest to the newest heard; none
  // before the station has heard a column. A station started a minute ago covers a minute, not
  // the display's 45, and one that has transmitted since stops where it last heard.
  struct Span {
    double from = 0.0;
    double to = 0.0;
  };
  std::optional<Span> Heard() const;

 private:
  std::vector<double> times_;
};

}  // namespace tarnwick
