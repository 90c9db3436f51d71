// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarnwick {

// What the transmit text, the callsign and the beacon text boxes make of a typed character:
// the letters a to z become capitals, everything else passes as typed.
constexpr char UpperCaseKey(char key) {
  return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
}

}  // namespace tarnwick
