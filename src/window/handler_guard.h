// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "controls/controls.h"

namespace tarnwick {

// Runs one piece of the window's work: a handler, or a refill posted by the sound system. An
// exception that escapes it would unwind through the event loop and end the station, maybe
// with PTT up; instead the operator is told in a message box (and on stderr) and the event
// loop goes on with the next event.
void RunGuarded(Controls& controls, const std::function<void()>& work);

// Tells the operator of an error that ended a piece of the window's work.
void ReportEscapedError(Controls& controls, const char* what);

}  // namespace tarnwick
