// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/edit_history.h"

#include <utility>

namespace tarnwick {

void EditHistory::Record(Step step) {
  undone_.clear();
  if (!sealed_ && MergeIntoLast(step)) return;
  done_.push_back(std::move(step));
  sealed_ = done_.back().kind == Kind::Other;
}

bool EditHistory::MergeIntoLast(const Step& step) {
  if (done_.empty()) return false;
  Step& last = done_.back();
  if (last.kind != step.kind) return false;
  switch (step.kind) {
    case Kind::Typing:
      if (!step.removed.isEmpty() || last.at + last.inserted.size() != step.at) return false;
      last.inserted += step.inserted;
      return true;
    case Kind::Backspace:
      if (step.at + step.removed.size() != last.at) return false;
      last.removed.prepend(step.removed);
      last.at = step.at;
      return true;
    case Kind::Delete:
      if (step.at != last.at) return false;
      last.removed += step.removed;
      return true;
    case Kind::Other:
      return false;
  }
  return false;
}

void EditHistory::Clear() {
  done_.clear();
  undone_.clear();
  sealed_ = true;
}

std::optional<EditHistory::Step> EditHistory::TakeUndo() {
  if (done_.empty()) return std::nullopt;
  Step step = std::move(done_.back());
  done_.pop_back();
  undone_.push_back(step);
  sealed_ = true;
  return step;
}

std::optional<EditHistory::Step> EditHistory::TakeRedo() {
  if (undone_.empty()) return std::nullopt;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  done_.push_back(step);
  sealed_ = true;
  return step;
}

}  // namespace tarnwick
