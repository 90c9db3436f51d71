// SPDX-License-Identifier: GPL-3.0-or-later
#include "ident/morse_table.h"

#include <array>

namespace tarnwick {

namespace {

constexpr unsigned char kFirstCode = ',';  // 44
constexpr unsigned char kLastCode = 'Z';   // 90

// Indexed by character code minus 44. It follows International Morse for the letters, the
// digits and , . / = ?; "-" and "@" send nothing, and : ; < > carry the procedure signals
// ...-.- .-.-. -....- .-.--. that the station has always sent for them.
constexpr std::array<MorseEntry, kLastCode - kFirstCode + 1> kMorseTable{{
    {0x33, 6},  // ,  --..--
    {0x00, 0},  // -
    {0x15, 6},  // .  .-.-.-
    {0x12, 5},  // /  -..-.
    {0x1F, 5},  // 0  -----
    {0x0F, 5},  // 1  .----
    {0x07, 5},  // 2  ..---
    {0x03, 5},  // 3  ...--
    {0x01, 5},  // 4  ....-
    {0x00, 5},  // 5  .....
    {0x10, 5},  // 6  -....
    {0x18, 5},  // 7  --...
    {0x1C, 5},  // 8  ---..
    {0x1E, 5},  // 9  ----.
    {0x05, 6},  // :  ...-.-
    {0x0A, 5},  // ;  .-.-.
    {0x21, 6},  // <  -....-
    {0x11, 5},  // =  -...-
    {0x16, 6},  // >  .-.--.
    {0x0C, 6},  // ?  ..--..
    {0x00, 0},  // @
    {0x01, 2},  // A  .-
    {0x08, 4},  // B  -...
    {0x0A, 4},  // C  -.-.
    {0x04, 3},  // D  -..
    {0x00, 1},  // E  .
    {0x02, 4},  // F  ..-.
    {0x06, 3},  // G  --.
    {0x00, 4},  // H  ....
    {0x00, 2},  // I  ..
    {0x07, 4},  // J  .---
    {0x05, 3},  // K  -.-
    {0x04, 4},  // L  .-..
    {0x03, 2},  // M  --
    {0x02, 2},  // N  -.
    {0x07, 3},  // O  ---
    {0x06, 4},  // P  .--.
    {0x0D, 4},  // Q  --.-
    {0x02, 3},  // R  .-.
    {0x00, 3},  // S  ...
    {0x01, 1},  // T  -
    {0x01, 3},  // U  ..-
    {0x01, 4},  // V  ...-
    {0x03, 3},  // W  .--
    {0x09, 4},  // X  -..-
    {0x0B, 4},  // Y  -.--
    {0x0C, 4},  // Z  --..
}};

}  // namespace

MorseEntry MorseOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c < kFirstCode || c > kLastCode) return {};
  return kMorseTable[c - kFirstCode];
}

}  // namespace tarnwick
