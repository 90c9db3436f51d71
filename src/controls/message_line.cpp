// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/message_line.h"

namespace tarnwick {

std::string MessageLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    // Trailing or doubled line breaks add no empty pieces.
    if (!line.empty() && i + 1 < text.size() && text[i + 1] != '\n' && !line.ends_with(" - ")) {
      line += " - ";
    }
  }
  return line;
}

}  // namespace tarnwick
