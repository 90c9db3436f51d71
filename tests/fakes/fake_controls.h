// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/memory_controls.h"

namespace tarnwick::testing {

// The station's window in memory (MemoryControls), which also keeps what a test looks at:
// every message box shown and line reported, repaints, invalidations and the closing of the window,
// and it answers the file dialog with the choices a test queues.
class FakeControls : public MemoryControls {
 public:
  struct Box {
    std::string title;
    std::string text;
  };

  void RepaintNow(Component c) override { ++repaints_[static_cast<std::size_t>(c)]; }
  void Invalidate() override { ++invalidations_; }
  void CloseWindow() override { closed_ = true; }

  std::optional<std::string> ChooseFile(Component) override;
  void MessageBox(std::string_view title, std::string_view text) override {
    boxes_.push_back(Box{std::string(title), std::string(text)});
  }
  void Report(std::string_view text) override { reports_.emplace_back(text); }

  // For the tests.
  const std::vector<Box>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }
  // Every line reported for the log.
  const std::vector<std::string>& Reports() const { return reports_; }
  // The next answers of the open-file dialog; an empty optional is a cancel.
  void QueueFileChoice(std::optional<std::string> choice) {
    fileChoices_.push_back(std::move(choice));
  }
  int Repaints(Component c) const { return repaints_[static_cast<std::size_t>(c)]; }
  int Invalidations() const { return invalidations_; }
  bool Closed() const { return closed_; }
  // Sets the caret without a selection.
  void SetCaret(Component c, int position) { SetSelection(c, position, 0); }
  int Caret(Component c) const { return SelectionStart(c) + SelectionLength(c); }

 private:
  std::array<int, kComponentCount> repaints_{};
  std::vector<Box> boxes_;
  std::vector<std::string> reports_;
  std::deque<std::optional<std::string>> fileChoices_;
  int invalidations_ = 0;
  bool closed_ = false;
};

}  // namespace tarnwick::testing
