// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "controls/controls.h"

namespace tarnwick {

// The window in memory, for running the station without one: enabled and visible flags,
// captions, colours, text with caret and selection, radio selections, slider positions and the
// focus. It starts from the window's layout tables (window_layout.h) and
// behaves as the Qt window does; the Controls contract tests hold both to that. Nothing is
// painted, message boxes have no one to read them, and the file dialog is always cancelled.
class MemoryControls : public Controls {
 public:
  MemoryControls();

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

  // A hidden or disabled control, or one in a hidden or disabled panel, cannot take the focus.
  void GiveFocus(Component c) override;
  std::optional<Component> FocusedControl() const override { return focus_; }

  int SelectedItem(Component c) const override { return At(c).item; }
  // Radio groups only; -1 (or less) selects none, an index past the last item the last.
  void SelectItem(Component c, int index) override;
  int Position(Component c) const override { return At(c).position; }
  // Sliders only; the position is clipped to the slider's range.
  void SetPosition(Component c, int position) override;

  void RepaintNow(Component) override {}
  void Invalidate() override {}
  void CloseWindow() override {}

  std::optional<std::string> ChooseFile(Component) override { return std::nullopt; }
  // Nobody reads a box here; one that should reach a person goes to EchoMessageBoxes' stream.
  void MessageBox(std::string_view title, std::string_view text) override;
  // A report goes where the boxes go.
  void Report(std::string_view text) override;
  // Each box (and report) from now on as one line on `out` (stderr for a command-line tool), after
  // `prefix`.
  void EchoMessageBoxes(std::ostream& out, std::string prefix) {
    echo_ = &out;
    echoPrefix_ = std::move(prefix);
  }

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
  };
  State& At(Component c) { return states_[static_cast<std::size_t>(c)]; }
  const State& At(Component c) const { return states_[static_cast<std::size_t>(c)]; }

  std::array<State, kComponentCount> states_{};
  std::optional<Component> focus_;
  std::ostream* echo_ = nullptr;
  std::string echoPrefix_;
};

}  // namespace tarnwick
