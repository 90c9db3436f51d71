// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/key_press.h"

namespace tarnwick {

// Filters one key through the handler and reports through the outcome whether to type it, swap it
// or swallow it, leaving event delivery to the caller.
KeyOutcome ApplyKeyPress(const KeyPressHandler& handler, const QKeyEvent& event,
                         QString& replacement) {
  if (!handler) return KeyOutcome::Unchanged;
  const QString typed = event.text();
  if (typed.size() != 1 || typed.at(0).unicode() > 0xFF) return KeyOutcome::Unchanged;
  const char key = static_cast<char>(typed.at(0).unicode());
  const char answer = handler(key);
  if (answer == 0) return KeyOutcome::Dropped;
  if (answer == key) return KeyOutcome::Unchanged;
  // Widening through unsigned char keeps 0xE9 as U+00E9; a signed char would sign-extend it.
  replacement = QString(QChar(static_cast<unsigned char>(answer)));
  return KeyOutcome::Replaced;
}

}  // namespace tarnwick
