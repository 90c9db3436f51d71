// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/ptt_lines.h"

#include "keying/ptt_choice.h"

namespace tarnwick {

// Sends a PTT name to the serial port or the rig by its kind, closing the other first, while
// closes and the failure notice go to both.
bool PttLines::Open(const std::string& name) {
  const PttKind kind = PttKindOf(name);
  SerialLines& chosen = kind == PttKind::Serial || kind == PttKind::None ? serial_ : rig_;
  SerialLines& other = &chosen == &serial_ ? rig_ : serial_;
  other.Close();
  // Set before the open, so Error and LastOpen answer for this side when it returns false.
  active_ = &chosen;
  return chosen.Open(name);
}

void PttLines::Close() {
  serial_.Close();
  rig_.Close();
}

void PttLines::CloseForExit() {
  serial_.CloseForExit();
  rig_.CloseForExit();
}

void PttLines::SetFailureNotice(std::function<void()> notice) {
  serial_.SetFailureNotice(notice);
  rig_.SetFailureNotice(notice);
}

}  // namespace tarnwick
