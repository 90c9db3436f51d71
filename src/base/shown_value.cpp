// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/shown_value.h"

namespace tarnwick {

std::string ShownValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(value.size());
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (code < 0x20 || code == 0x7F) {
      shown += "\\x";
      shown += kHex[code >> 4];
      shown += kHex[code & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace tarnwick
