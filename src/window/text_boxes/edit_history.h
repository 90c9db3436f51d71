// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tarnwick {

// The operator's edits of a text box, for undo and redo. Characters typed one after the other
// are taken back together, and so are a run of Backspaces or of Deletes.
class EditHistory {
 public:
  enum class Kind { Typing, Backspace, Delete, Other };

  // `removed` gave way to `inserted` at `at`; the caret and anchor stood as given before.
  struct Step {
    int at = 0;
    QString removed;
    QString inserted;
    int caretBefore = 0;
    int anchorBefore = 0;
    Kind kind = Kind::Other;
  };

  void Record(Step step);
  // The next step runs on its own, even when it is of the kind of the last one (the caret was
  // moved in between).
  void Seal() { sealed_ = true; }
  void Clear();

  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  // The step to take back (or to do again), moved to the other list.
  std::optional<Step> TakeUndo();
  std::optional<Step> TakeRedo();

 private:
  bool MergeIntoLast(const Step& step);

  std::vector<Step> done_;
  std::vector<Step> undone_;
  bool sealed_ = true;
};

}  // namespace tarnwick
