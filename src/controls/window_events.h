// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarnwick {

// The events of the window's components that the station handles.
enum class WindowEvent {
  Activate,         // the window became active (the first time only)
  Click,            // a push button was pressed
  MenuClick,        // a menu command was chosen
  Timer,            // a timer's interval has passed
  PositionChanged,  // a slider moved
  ItemClicked,      // another item of a radio group was selected
  KeyPress,         // a character was typed into a text box
};

inline constexpr int kWindowEventCount = 7;

}  // namespace tarnwick
