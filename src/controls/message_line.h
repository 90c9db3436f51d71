// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// A message box's text as one line for a terminal or a log: its lines joined by " - ", so
// "Cannot Record\nstore.dat cannot be created" reads "Cannot Record - store.dat cannot be
// created". Each box leaves exactly one such line on stderr.
std::string MessageLine(std::string_view text);

}  // namespace tarnwick
