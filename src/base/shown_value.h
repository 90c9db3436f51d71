// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// A value read from a file (a port word, a device name, a line of the settings file) as a
// message shows it: a tab, a line break and a carriage return as \t, \n and \r, every other
// control byte (below 0x20, and 0x7F) as \x followed by two hexadecimal digits ("N\x00ONE").
// Raw, a NUL or an escape sequence would garble the terminal the station's stderr goes to, or
// hide what is wrong with the value; a message box shows the same text. Everything else,
// UTF-8 names included, stands as it is.
std::string ShownValue(std::string_view value);

}  // namespace tarnwick
