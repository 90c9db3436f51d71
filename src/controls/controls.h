// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/rgb.h"
#include "controls/component.h"

namespace tarnwick {

// The one port from the station's logic to its window. Every operation takes effect at once
// and is called on the window's thread only.
//
// Texts are 8-bit: one byte is one character, Latin-1. A character the window holds that has
// no Latin-1 form reads as 0x7F, which has no Hell glyph, so it is dropped like any other
// character the font lacks. A line break is the one character '\n'.
class Controls {
 public:
  virtual ~Controls() = default;

  // Controls, menu items and timers. A disabled timer does not fire; a disabled or hidden
  // panel disables or hides its children.
  virtual void SetEnabled(Component c, bool enabled) = 0;
  virtual bool IsEnabled(Component c) const = 0;
  virtual void SetVisible(Component c, bool visible) = 0;
  virtual bool IsVisible(Component c) const = 0;

  // The window's title and the captions of labels (and of buttons and panels, for reading).
  virtual void SetCaption(Component c, std::string_view text) = 0;
  virtual std::string Caption(Component c) const = 0;
  // Background colour of a label.
  virtual void SetColour(Component c, Rgb colour) = 0;
  virtual Rgb Colour(Component c) const = 0;

  // Text boxes.
  virtual void Clear(Component c) = 0;
  // Inserts at the caret, replacing the selection; the caret then stands after the text.
  virtual void InsertText(Component c, std::string_view text) = 0;
  virtual int TextLength(Component c) const = 0;
  virtual std::string Text(Component c) const = 0;
  // Selection of a text box: it starts at `start` and runs `length` characters; the caret
  // stands at its end. Out-of-range values are clipped to the text.
  virtual void SetSelection(Component c, int start, int length) = 0;
  virtual int SelectionStart(Component c) const = 0;
  virtual int SelectionLength(Component c) const = 0;
  virtual std::string SelectedText(Component c) const = 0;
  // Removes the selected text. The system clipboard is the user's: a cut by the station leaves
  // it as it was, so that a character going on air never replaces what the user copied.
  virtual void CutSelection(Component c) = 0;
  // Replace the whole text by a file's contents, or write the whole text to a file. Each
  // returns false, and changes nothing, when the file cannot be read or written.
  virtual bool LoadFromFile(Component c, const std::string& path) = 0;
  virtual bool SaveToFile(Component c, const std::string& path) = 0;
  virtual void GiveFocus(Component c) = 0;
  virtual std::optional<Component> FocusedControl() const = 0;

  // Radio groups: index of the selected item, -1 for none.
  virtual int SelectedItem(Component c) const = 0;
  virtual void SelectItem(Component c, int index) = 0;
  // Sliders.
  virtual int Position(Component c) const = 0;
  virtual void SetPosition(Component c, int position) = 0;

  // The pixel surfaces of the images are owned by the logic; this shows their new content on
  // the screen before the handler goes on.
  virtual void RepaintNow(Component c) = 0;
  virtual void Invalidate() = 0;
  // Closes the main window, which ends the program.
  virtual void CloseWindow() = 0;

  // The open-file dialog: the chosen file's full name, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(Component dialog) = 0;
  // A box with a warning icon, no owner window and one OK button, and its text as one line on
  // stderr. It is shown and not waited for: the handler goes on at once, and the station
  // behind it. The same warning raised again while its box is open adds no second box.
  virtual void MessageBox(std::string_view title, std::string_view text) = 0;
  // One line for the station's log, with no box: what the operator should be able to read
  // later (stderr for a station started from a terminal), told where it shows as well.
  virtual void Report(std::string_view text) = 0;
};

// The titles of the station's message boxes.
inline constexpr std::string_view kStationTitle = "Halvaren Tarnwick Program";
inline constexpr std::string_view kAudioInputTitle = "Halvaren Ossergate Program";

}  // namespace tarnwick
