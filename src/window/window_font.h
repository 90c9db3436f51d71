// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <string>

namespace tarnwick {

// The window's font: DejaVu Sans at 8 points, in its semi-condensed cut, so that the captions
// fit the places laid out for them. Places and sizes stay in pixels whatever the face.
QFont WindowFont();

// One line for stderr when the font system has not the face the window asks for and draws
// another (fonts-dejavu-extra missing: the captions may then not fit their places), naming
// the face drawn and the package; empty when the face is there.
std::string WindowFontNote();

// The font of the station's boxes and dialogs: the desktop's, grown with the window's text once
// that outgrows it. The window keeps it as the application's font for message boxes, which
// reaches a box wherever it is made; a dialog of the station's takes it when it opens.
QFont DialogsFont();

}  // namespace tarnwick
