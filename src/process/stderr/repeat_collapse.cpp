// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/stderr/repeat_collapse.h"

#include <algorithm>
#include <utility>

namespace tarnwick::app {

namespace {

// Enough of a line to know it by, cut between characters rather than inside one.
std::string Quote(const std::string& line) {
  if (line.size() <= RepeatCollapse::kQuoted) return '"' + line + '"';
  std::size_t end = RepeatCollapse::kQuoted;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return '"' + line.substr(0, end) + "...\"";
}

// A cycle that came round twice may be a shorter one come round more often ("A A" seen as a
// cycle of two when the lines before it were also A): it is told as the shortest.
void Shorten(std::vector<std::string>& cycle) {
  for (std::size_t q = 1; q < cycle.size(); ++q) {
    if (cycle.size() % q != 0) continue;
    bool repeats = true;
    for (std::size_t i = q; i < cycle.size() && repeats; ++i) repeats = cycle[i] == cycle[i % q];
    if (repeats) {
      cycle.resize(q);
      return;
    }
  }
}

}  // namespace

void RepeatCollapse::Take(std::string line, Clock::time_point now, std::vector<std::string>& out) {
  Tick(now, out);
  if (!cycle_.empty()) {
    // One of the cycle's lines, and most often the next. A library that writes faster than
    // its lines are taken loses some where the pipe is full: the cycle goes on from the line
    // that did come, rather than break at every gap and be found again as a longer one.
    for (std::size_t k = 0; k < cycle_.size(); ++k) {
      const std::size_t at = (next_ + k) % cycle_.size();
      if (line != cycle_[at]) continue;
      next_ = (at + 1) % cycle_.size();
      ++leftOut_;
      lastRepeat_ = now;
      // Still remembered, so that what comes after the cycle is seen beside it.
      Match(std::move(line), now);
      return;
    }
    EndCycle(out);
  }
  Look(Said{std::move(line), now}, out);
}

void RepeatCollapse::Match(std::string line, Clock::time_point now) {
  for (std::size_t p = 1; p <= kLongestCycle; ++p) {
    const bool same = p <= recent_.size() &&
                      now - recent_[recent_.size() - p].at <= kRepeatWithin &&
                      recent_[recent_.size() - p].line == line;
    matched_[p] = same ? matched_[p] + 1 : 0;
  }
  recent_.push_back(Said{std::move(line), now});
  if (recent_.size() > kLongestCycle) recent_.pop_front();
}

void RepeatCollapse::Look(Said said, std::vector<std::string>& out) {
  const Clock::time_point now = said.at;
  Match(said.line, now);
  held_.push_back(std::move(said));
  // The longest cycle still in the running decides: three lines of which the last two happen
  // to be alike are not yet a line repeated, they may be the start of the three again.
  std::size_t longest = 0;
  std::size_t keep = 0;
  for (std::size_t p = 1; p <= kLongestCycle; ++p) {
    if (matched_[p] > 0) longest = p;
    keep = std::max(keep, matched_[p]);
  }
  if (longest > 0 && matched_[longest] >= longest) {
    Establish(longest, now, out);
    return;
  }
  while (held_.size() > keep) {
    out.push_back(std::move(held_.front().line));
    held_.pop_front();
  }
}

void RepeatCollapse::Establish(std::size_t period, Clock::time_point now,
                               std::vector<std::string>& out) {
  // The last `period` lines are the cycle's second round; anything held before them is not.
  while (held_.size() > period) {
    out.push_back(std::move(held_.front().line));
    held_.pop_front();
  }
  leftOut_ = held_.size();
  held_.clear();
  cycle_.clear();
  for (std::size_t i = recent_.size() - period; i < recent_.size(); ++i) {
    cycle_.push_back(recent_[i].line);
  }
  Shorten(cycle_);
  next_ = 0;
  lastRepeat_ = now;
  lastTold_ = now;
}

void RepeatCollapse::Tick(Clock::time_point now, std::vector<std::string>& out) {
  if (!cycle_.empty()) {
    if (now - lastRepeat_ > kRepeatWithin) {
      EndCycle(out);
    } else if (now - lastTold_ >= kTellEvery) {
      Tell(true, out);
      lastTold_ = now;
    }
  }
  if (!held_.empty() && now - held_.back().at > kHoldAtMost) ReleaseHeld(out);
}

void RepeatCollapse::Finish(std::vector<std::string>& out) {
  ReleaseHeld(out);
  EndCycle(out);
}

void RepeatCollapse::ReleaseHeld(std::vector<std::string>& out) {
  for (Said& said : held_) out.push_back(std::move(said.line));
  held_.clear();
  // Written, so no longer the start of a cycle that could still be left out.
  matched_.fill(0);
}

void RepeatCollapse::EndCycle(std::vector<std::string>& out) {
  Tell(false, out);
  cycle_.clear();
  next_ = 0;
}

void RepeatCollapse::Tell(bool lastMinute, std::vector<std::string>& out) {
  if (leftOut_ == 0 || cycle_.empty()) return;
  const std::string count = std::to_string(leftOut_);
  std::string told = "tarnwick: left out " + count;
  if (cycle_.size() == 1) {
    told += (leftOut_ == 1 ? " repeat of the line " : " repeats of the line ") + Quote(cycle_[0]);
  } else {
    told += (leftOut_ == 1 ? " line" : " lines");
    told += " repeating the cycle of " + std::to_string(cycle_.size()) + " lines that begins " +
            Quote(cycle_[0]);
  }
  if (lastMinute) told += " in the last minute";
  out.push_back(std::move(told));
  leftOut_ = 0;
}

}  // namespace tarnwick::app
