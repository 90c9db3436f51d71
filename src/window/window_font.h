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

}  // namespace tarnwick
