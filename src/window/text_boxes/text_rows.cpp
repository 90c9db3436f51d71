// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/text_rows.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

// The characters past a window that the line-break rules may look at: a break found closer
// than this to the cut end of a window is not trusted.
constexpr int kContext = 8;
constexpr int kFirstWindow = 256;

bool IsHanging(QChar c) {
  return c.isSpace();
}

// Advances along a row, one character after the other, as the layout adds them up.
class RowWalk {
 public:
  RowWalk(const QString& text, const TextRows::Measure& measure) : text_(text), measure_(measure) {}

  // The width of the character at `i` when the row has reached `x`: its advance, less the
  // kerning to its neighbour in the paragraph; a tab reaches the next tab stop.
  double Advance(int i, double x) const {
    const char16_t c = text_.at(i).unicode();
    if (c == u'\t') {
      const double stop = measure_.widths->TabStop();
      return (std::floor(x / stop) + 1) * stop - x;
    }
    const bool hasNext = i + 1 < text_.size() && text_.at(i + 1) != u'\n';
    if (QChar::isHighSurrogate(c) && hasNext && text_.at(i + 1).isLowSurrogate()) {
      return measure_.widths->PairAdvance(c, text_.at(i + 1).unicode());
    }
    if (QChar::isLowSurrogate(c) && i > 0 && text_.at(i - 1).isHighSurrogate()) return 0;
    double advance = measure_.widths->Advance(c);
    if (hasNext) {
      const char16_t next = text_.at(i + 1).unicode();
      if (next != u'\t' && !QChar::isSurrogate(next) && !QChar::isSurrogate(c)) {
        advance += measure_.widths->Kerning(c, next);
      }
    }
    return advance;
  }

 private:
  const QString& text_;
  const TextRows::Measure& measure_;
};

// A space that a row may end at: any but the no-break ones.
bool IsBreakingSpace(QChar c) {
  return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// The places in (from, to] where a row may break, in order, up to `trusted` (the window's cut
// end may change those after it): where the line-break rules allow one, and, as the toolkit's
// layout has it whatever those rules say, after every space but a no-break one.
std::vector<int> BreaksIn(const QString& text, int from, int to, int trusted) {
  std::vector<int> breaks;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, QStringView(text).mid(from, to - from));
  qsizetype next = finder.toNextBoundary();
  for (int position = from + 1; position <= trusted; ++position) {
    while (next != -1 && from + next < position) next = finder.toNextBoundary();
    const bool ruled = next != -1 && from + next == position;
    const bool afterSpace = position < text.size() && IsBreakingSpace(text.at(position - 1)) &&
                            !text.at(position).isSpace();
    if (ruled || afterSpace) breaks.push_back(position);
  }
  return breaks;
}

constexpr int kNeedsMore = -2;

// A word wider than the row: as many of its characters as fit, and at least one.
int BreakAnywhere(const QString& text, const TextRows::Measure& measure, const RowWalk& walk,
                  int start, int end) {
  double reach = 0;
  int i = start;
  while (i < end) {
    const int units = text.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
    double advance = 0;
    for (int u = 0; u < units; ++u) advance += walk.Advance(i + u, reach + advance);
    if (i > start &&
        reach + advance + measure.widths->Overhang(text.at(i).unicode()) > measure.width) {
      break;
    }
    reach += advance;
    i += units;
  }
  return i;
}

// Where the row that starts at `start` ends and the next begins, judged on the characters up to
// `trusted` and the breaks among them; kNeedsMore when the row may reach past them.
int WrapWithin(const QString& text, const TextRows::Measure& measure, int start, int paragraphEnd,
               int trusted, const std::vector<int>& breaks) {
  const RowWalk walk(text, measure);
  double x = 0;
  int segmentStart = start;
  for (size_t next = 0; next <= breaks.size(); ++next) {
    // The last segment runs to the trusted end and may go on past it.
    const bool partial = next == breaks.size();
    const int segmentEnd = partial ? trusted : breaks[next];
    // The segment's width, and how far its ink reaches: its spaces at the end hang.
    double full = 0;
    double ink = 0;
    int inkEnd = segmentStart;
    std::vector<std::pair<int, double>> tabs;  // in the spaces at the end: where each ends
    for (int i = segmentStart; i < segmentEnd; ++i) {
      full += walk.Advance(i, x + full);
      if (!IsHanging(text.at(i))) {
        ink = full + measure.widths->Overhang(text.at(i).unicode());
        inkEnd = i + 1;
        tabs.clear();
      } else if (text.at(i) == u'\t') {
        tabs.emplace_back(i + 1, full);
      }
    }
    if (segmentStart > start && x + ink > measure.width) return segmentStart;
    if (segmentStart == start && ink > measure.width) {
      return BreakAnywhere(text, measure, walk, start, segmentEnd);
    }
    // A tab at the end of a word does not hang as a space does: the first that reaches past
    // the edge ends the row.
    if (inkEnd > start) {
      for (const auto& [tabEnd, reach] : tabs) {
        if (x + reach > measure.width) return tabEnd;
      }
    }
    if (partial) return kNeedsMore;
    x += full;
    segmentStart = segmentEnd;
    if (segmentEnd == paragraphEnd) return paragraphEnd;
  }
  return kNeedsMore;
}

// The start of the row after the one that starts at `start`; past the text's size when this
// row is the last one. Looks no further into the paragraph than the row needs.
int NextRowStart(const QString& text, const TextRows::Measure& measure, int start) {
  const int size = static_cast<int>(text.size());
  for (int window = kFirstWindow;; window *= 2) {
    int to = std::min(size, start + window);
    const qsizetype lineBreak = QStringView(text).mid(start, to - start).indexOf(u'\n');
    const bool paragraphEnds = lineBreak >= 0 || to == size;
    if (lineBreak >= 0) to = start + static_cast<int>(lineBreak);
    int rowEnd = to;
    if (start < to) {
      const int trusted = paragraphEnds ? to : to - kContext;
      rowEnd = WrapWithin(text, measure, start, paragraphEnds ? to : -1, trusted,
                          BreaksIn(text, start, to, trusted));
      if (rowEnd == kNeedsMore) continue;
    }
    if (!paragraphEnds || rowEnd < to) return rowEnd;
    return to < size ? to + 1 : size + 1;
  }
}

}  // namespace

void TextRows::Lay(const QString& text, const Measure& measure) {
  starts_.assign(1, 0);
  first_ = 0;
  base_ = 0;
  const int size = static_cast<int>(text.size());
  for (int next = NextRowStart(text, measure, 0); next <= size;
       next = NextRowStart(text, measure, next)) {
    starts_.push_back(next);
  }
  FindSecond(text, 1);
}

void TextRows::FindSecond(const QString& text, int from) {
  second_ = kNone;
  for (int row = std::max(from, 1); row < Count(); ++row) {
    if (text.at(Start(row) - 1) == u'\n') {
      second_ = first_ + static_cast<size_t>(row);
      return;
    }
  }
}

void TextRows::Settle() {
  if (first_ == 0 && base_ == 0) return;
  starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(first_));
  for (int& start : starts_) start -= base_;
  if (second_ != kNone) second_ -= first_;
  first_ = 0;
  base_ = 0;
}

void TextRows::CutFront(const QString& text, int units) {
  if (units <= 0) return;
  // The row that the new first character stands on becomes the first row.
  first_ += static_cast<size_t>(RowOf(units));
  base_ += units;
  starts_[first_] = base_;
  // A cut that reached the second paragraph makes the third the second: looked for once a
  // paragraph, so once for each of its rows' characters at most.
  if (second_ != kNone && second_ <= first_) FindSecond(text, 1);
  // The rows dropped are taken out when they are as many as those left, and the rows' shift
  // when it could outgrow the text: each of the text's characters pays for that once.
  if (first_ > starts_.size() / 2 || base_ > std::numeric_limits<int>::max() / 2) Settle();
}

void TextRows::Change(const QString& text, const Measure& measure, int at, int removed, int added) {
  Settle();
  const int delta = added - removed;
  int first = std::max(0, RowOf(at) - 1);
  // A row that starts inside a word was broken where the word met the edge: the word's start,
  // rows before, decides how it falls.
  while (first > 0 && Start(first) > 0 && Start(first) <= at &&
         !IsHanging(text.at(Start(first) - 1)) && text.at(Start(first) - 1) != u'-') {
    --first;
  }
  const auto oldRest = [&](int newStart) {
    // An old row start past the change that a new row has come back to.
    const int old = newStart - delta;
    if (newStart < at + added || old < at + removed) return starts_.end();
    const auto found = std::lower_bound(starts_.begin() + first, starts_.end(), old);
    return found != starts_.end() && *found == old ? found : starts_.end();
  };
  std::vector<int> fresh;
  const int size = static_cast<int>(text.size());
  auto rest = starts_.end();
  for (int start = Start(first);;) {
    fresh.push_back(start);
    start = NextRowStart(text, measure, start);
    if (start > size) break;
    rest = oldRest(start);
    if (rest != starts_.end()) break;
  }
  std::vector<int> tail(rest, starts_.end());
  for (int& start : tail) start += delta;
  starts_.resize(static_cast<size_t>(first));
  starts_.insert(starts_.end(), fresh.begin(), fresh.end());
  starts_.insert(starts_.end(), tail.begin(), tail.end());
  // The rows up to `first` kept their starts and what stands before them.
  if (second_ == kNone || second_ > static_cast<size_t>(first)) FindSecond(text, first + 1);
}

int TextRows::End(int row, const QString& text) const {
  if (row + 1 >= Count()) return static_cast<int>(text.size());
  const int next = Start(row + 1);
  return text.at(next - 1) == u'\n' ? next - 1 : next;
}

int TextRows::RowOf(int position) const {
  const auto live = starts_.begin() + static_cast<std::ptrdiff_t>(first_);
  const auto after = std::upper_bound(live, starts_.end(), position + base_);
  return static_cast<int>(after - live) - 1;
}

double RowX(const QString& text, const TextRows::Measure& measure, int rowStart, int position) {
  const RowWalk walk(text, measure);
  double x = 0;
  for (int i = rowStart; i < position; ++i) x += walk.Advance(i, x);
  return x;
}

int RowPositionAt(const QString& text, const TextRows::Measure& measure, int rowStart, int rowEnd,
                  double x) {
  const RowWalk walk(text, measure);
  double reach = 0;
  for (int i = rowStart; i < rowEnd;) {
    const int units = text.at(i).isHighSurrogate() && i + 1 < rowEnd ? 2 : 1;
    double advance = 0;
    for (int u = 0; u < units; ++u) advance += walk.Advance(i + u, reach + advance);
    if (x < reach + advance / 2) return i;
    reach += advance;
    i += units;
  }
  return rowEnd;
}

}  // namespace tarnwick
