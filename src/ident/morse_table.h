// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tarnwick {

// One character in Morse: element k (1 .. count) is bit (count - k) of the pattern, so the
// highest used bit goes out first; a set bit is a dah, a clear bit a dit.
struct MorseEntry {
  std::uint8_t pattern = 0;
  std::int32_t count = 0;  // 0: the character sends no elements
};

// The code of a character from "," to "Z"; a character the table does not hold sends nothing
// (count 0), like "-" and "@". Lower-case letters are sent as their capitals: the Set-Up panel
// makes them so, and a hand-edited configuration should identify the same station.
MorseEntry MorseOf(unsigned char c);

}  // namespace tarnwick
