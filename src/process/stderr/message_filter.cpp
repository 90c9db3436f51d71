// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/stderr/message_filter.h"

#include <utility>

namespace tarnwick::app {

// Turns raw bytes into the lines worth writing. Take gathers bytes in partial_ until a line end,
// Line gives the whole line to repeats_, which fills collapsed_, and Pass moves on to out what
// budget_ allows. An unfinished line is kept between calls. Tick lets time-bound counts come out
// while no bytes arrive, and Finish, called last, empties what is still held.
MessageFilter::MessageFilter(std::string whose, LineLimits limits)
    : whose_(std::move(whose)), budget_(limits.burst, limits.perMinute) {}

void MessageFilter::Take(std::string_view bytes, Clock::time_point now,
                         std::vector<std::string>& out) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    // Until cut_ is set, partial_ is no longer than kLongestLine, so room cannot wrap below zero.
    // The " [cut]" mark may take it past that, which is why the rest of a cut line is skipped
    // before room is worked out.
    if (!cut_) {
      const std::size_t room = kLongestLine - partial_.size();
      partial_.append(piece.substr(0, room));
      if (piece.size() > room) {
        partial_ += " [cut]";
        cut_ = true;
      }
    }
    if (end == std::string_view::npos) break;
    Line(now);
    bytes.remove_prefix(end + 1);
  }
  Pass(now, out);
}

void MessageFilter::Line(Clock::time_point now) {
  repeats_.Take(std::move(partial_), now, collapsed_);
  // A moved-from string may hold anything, so it is emptied before the next line starts.
  partial_.clear();
  cut_ = false;
}

void MessageFilter::Tick(Clock::time_point now, std::vector<std::string>& out) {
  repeats_.Tick(now, collapsed_);
  Pass(now, out);
  TellLeftOut(now, false, out);
}

void MessageFilter::Finish(Clock::time_point now, std::vector<std::string>& out) {
  // Last words without a line end still count as a line.
  if (!partial_.empty() || cut_) Line(now);
  // The repeats are finished first: their last lines may be refused by the budget too, and must be
  // in the count told at the end.
  repeats_.Finish(collapsed_);
  Pass(now, out);
  TellLeftOut(now, true, out);
}

// What the repeats let through, and their counts, within the limits.
void MessageFilter::Pass(Clock::time_point now, std::vector<std::string>& out) {
  for (std::string& line : collapsed_) {
    if (budget_.Take(now)) out.push_back(std::move(line));
  }
  collapsed_.clear();
}

void MessageFilter::TellLeftOut(Clock::time_point now, bool atEnd, std::vector<std::string>& out) {
  const std::uint64_t due = budget_.Due(now, atEnd);
  if (due == 0) return;
  // The notice goes straight to out and takes nothing from the budget, so it is written even when
  // the bucket is empty.
  out.push_back("tarnwick: left out " + std::to_string(due) + (due == 1 ? " line" : " lines") +
                " from " + whose_ + (atEnd ? " before the end" : " in the last minute") +
                ": after the first " + std::to_string(budget_.Burst()) + ", " +
                std::to_string(budget_.PerMinute()) + " a minute are written");
}

}  // namespace tarnwick::app
