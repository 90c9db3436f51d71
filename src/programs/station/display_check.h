// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace tarnwick::app {

// Where the window would be shown, as the environment says: what Qt reads to choose and reach
// its platform.
struct DisplayEnvironment {
  const char* qtPlatform = nullptr;      // QT_QPA_PLATFORM
  const char* display = nullptr;         // DISPLAY, for X11
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* xdgRuntimeDir = nullptr;   // XDG_RUNTIME_DIR, where Wayland's socket lives
};

// Why the window cannot be shown, as one line saying what to do, or empty when it can be
// tried. Qt, given no display, aborts the program; the station says so instead and leaves
// with status 1. A platform that needs no display (offscreen, vnc, ...) is left to Qt.
// `xAnswers` tells whether an X server answers on a DISPLAY.
std::string NoDisplayReason(const DisplayEnvironment& environment,
                            const std::function<bool(const char* display)>& xAnswers);

// Whether an X server answers on `display` (connecting as Qt would, through libxcb, loaded
// when needed). True when that cannot be known: Qt then tries for itself.
bool XServerAnswers(const char* display);

}  // namespace tarnwick::app
