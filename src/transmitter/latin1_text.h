// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// A UTF-8 text as the window holds it: one byte per character, Latin-1. A character with no
// Latin-1 form, and a byte that is not part of a well-formed UTF-8 sequence, becomes 0x7F,
// which has no Hell glyph; so every character costs what it costs in the window.
std::string Latin1FromUtf8(std::string_view utf8);

}  // namespace tarnwick
