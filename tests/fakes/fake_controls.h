#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/controls.h"

namespace tarnwick::testing {

// The window as the logic sees it, in memory: enabled and visible flags, captions, colours,
// text with caret and selection, radio selections, slider positions, the clipboard, the
// focus, and every message box shown. It starts from the real window's layout tables
// (ui/window_layout.h) and behaves as the real window does: the Controls contract tests run
// against both.
class FakeControls : public Controls {
 public:
  struct Box {
    std::string title;
    std::string text;
  };

  FakeControls();

  void SetEnabled(Component c, bool enabled) override { At(c).enabled = enabled; }
  bool IsEnabled(Component c) const override { return At(c).enabled; }
  void SetVisible(Component c, bool visible) override { At(c).visible = visible; }
  bool IsVisible(Component c) const override { return At(c).visible; }
  void SetCaption(Component c, std::string_view text) override;
  std::string Caption(Component c) const override { return At(c).caption; }
  void SetColour(Component c, Rgb colour) override;
  Rgb Colour(Component c) const override { return At(c).colour; }

  void Clear(Component c) override;
  void InsertText(Component c, std::string_view text) override;
  int TextLength(Component c) const override { return static_cast<int>(At(c).text.size()); }
  std::string Text(Component c) const override { return At(c).text; }
  void SetSelection(Component c, int start, int length) override;
  int SelectionStart(Component c) const override { return At(c).selStart; }
  int SelectionLength(Component c) const override { return At(c).selLength; }
  std::string SelectedText(Component c) const override;
  void CutSelection(Component c) override;
  bool LoadFromFile(Component c, const std::string& path) override;
  bool SaveToFile(Component c, const std::string& path) override;
  std::string ClipboardText() const override { return clipboard_; }

  // A hidden or disabled control, or one in a hidden or disabled panel, cannot take the focus.
  void GiveFocus(Component c) override;
  std::optional<Component> FocusedControl() const override { return focus_; }

  int SelectedItem(Component c) const override { return At(c).item; }
  // Radio groups only; -1 (or less) selects none, an index past the last item the last.
  void SelectItem(Component c, int index) override;
  int Position(Component c) const override { return At(c).position; }
  // Sliders only; the position is clipped to the slider's range.
  void SetPosition(Component c, int position) override;

  void RepaintNow(Component c) override { ++At(c).repaints; }
  void Invalidate() override { ++invalidations_; }
  void CloseWindow() override { closed_ = true; }

  std::optional<std::string> ChooseFile(Component) override;
  void MessageBox(std::string_view title, std::string_view text) override {
    boxes_.push_back(Box{std::string(title), std::string(text)});
  }

  // For the tests.
  const std::vector<Box>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }
  // The next answers of the open-file dialog; an empty optional is a cancel.
  void QueueFileChoice(std::optional<std::string> choice) {
    fileChoices_.push_back(std::move(choice));
  }
  int Repaints(Component c) const { return At(c).repaints; }
  int Invalidations() const { return invalidations_; }
  bool Closed() const { return closed_; }
  // Sets the caret without a selection.
  void SetCaret(Component c, int position) { SetSelection(c, position, 0); }
  int Caret(Component c) const { return At(c).selStart + At(c).selLength; }

 private:
  struct State {
    bool enabled = true;
    bool visible = true;
    std::string caption;
    Rgb colour{};
    std::string text;
    int selStart = 0;
    int selLength = 0;
    int item = -1;
    int position = 0;
    int repaints = 0;
  };
  State& At(Component c) { return states_[static_cast<int>(c)]; }
  const State& At(Component c) const { return states_[static_cast<int>(c)]; }

  std::array<State, kComponentCount> states_{};
  std::optional<Component> focus_;
  std::string clipboard_;
  std::vector<Box> boxes_;
  std::deque<std::optional<std::string>> fileChoices_;
  int invalidations_ = 0;
  bool closed_ = false;
};

}  // namespace tarnwick::testing
