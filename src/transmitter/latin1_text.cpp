// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/latin1_text.h"

#include <cstdint>

namespace tarnwick {

namespace {

constexpr char kNoLatin1 = 0x7F;

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

std::string Latin1FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    int length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    }
    bool wellFormed = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; wellFormed && k < length; ++k) {
      const unsigned char b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      wellFormed = IsContinuation(b);
      code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if (wellFormed && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
                       (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
      wellFormed = false;
    }
    if (!wellFormed) {
      out += kNoLatin1;
      ++i;
      continue;
    }
    out += code <= 0xFF ? static_cast<char>(code) : kNoLatin1;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace tarnwick
