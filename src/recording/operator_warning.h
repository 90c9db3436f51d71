// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "controls/controls.h"

namespace tarnwick {

// Tells the operator of a failure: the station's message box, and the same text as one line
// on stderr for a station started from a terminal.
void WarnOperator(Controls& controls, std::string_view text);

}  // namespace tarnwick
