// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace tarnwick {

// Moves a box or dialog just shown off any other box or dialog that opened at the same place.
// Without a window manager nothing places a window but Qt, which centres every box on its
// screen (or on its owner): a second warning would open exactly on the first and hide it, and
// the operator would take two faults for one. Each box that would is moved down and to the
// right by two lines of its text, the height of a title bar and more, until it stands clear of
// the others' corners; one that would leave the screen starts again from its top left.
void PlaceApartFromOpenBoxes(QWidget& box);

// Moves a window that runs past an edge of its screen back onto it (no window manager puts it
// back): the set-up assistant grown by a larger page, a dialog as tall as the screen.
void KeepOnScreen(QWidget& window);

}  // namespace tarnwick
