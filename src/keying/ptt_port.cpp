// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/ptt_port.h"

#include "base/shown_value.h"
#include "keying/ptt_choice.h"

namespace tarnwick {

namespace {
constexpr std::string_view kNoPort = "NONE";
}  // namespace

PttPort::PttPort(StationState& state, Controls& controls, SerialLines& lines)
    : state_(state), controls_(controls), lines_(lines) {}

void PttPort::OpenPttPort() {
  // Whatever the key line was, a freshly opened port has it off.
  state_.KeyLineOn = false;
  pending_ = Pending::None;
  if (lines_.Open(state_.PttPort)) {
    Held();
    return;
  }
  if (lines_.LastOpen() == SerialLines::OpenAnswer::Pending) {
    pending_ = Pending::Told;
    missingWhy_ = "it is still being opened";
    return;
  }
  CannotOpen();
}

void PttPort::CannotOpen() {
  missingWhy_ = lines_.Error();
  // The window's own words first; then which device, why, and what to do about it.
  controls_.MessageBox(kStationTitle,
                       "Cannot open COM Port\n" + PortDescription() + ": " + lines_.Error());
}

void PttPort::Held() {
  // Opening lowered both lines before anything else could touch them: the radio stays
  // unkeyed until Tx ON.
  state_.KeyLineOn = false;
  state_.PortOpen = true;
  missingWhy_.clear();
}

void PttPort::SettleOpen() {
  if (pending_ == Pending::None) return;
  const SerialLines::OpenAnswer answer = lines_.LastOpen();
  if (answer == SerialLines::OpenAnswer::Pending) return;
  const Pending was = pending_;
  pending_ = Pending::None;
  if (answer == SerialLines::OpenAnswer::Held) {
    Held();
    if (was == Pending::Quiet && back_) back_();
    return;
  }
  if (was == Pending::Told) {
    CannotOpen();
  } else {
    missingWhy_ = lines_.Error();
  }
}

void PttPort::ReopenPttPort() {
  const bool opening = pending_ != Pending::None;
  pending_ = Pending::None;
  if (state_.PttPort == kNoPort) {
    // A port given up for "NONE" goes, with both lines low: left open, its PTT would go on
    // following Tx ON and Tx OFF, and its key line stay where the last element left it.
    missingWhy_.clear();
    if (!state_.PortOpen) {
      // A rig still being opened is let go as well.
      if (opening) lines_.Close();
      return;
    }
    state_.PortOpen = false;
    state_.KeyLineOn = false;
    lines_.Close();
    return;
  }
  if (state_.PortOpen) {
    state_.PortOpen = false;
    lines_.Close();
  }
  OpenPttPort();
}

void PttPort::SetPttLine(bool on) {
  if (state_.PortOpen && !lines_.SetRts(on)) Lost(lines_.Error());
}

void PttPort::SetKeyLine(bool on) {
  // The line is written only when it changes, so a run of tone elements keys it once.
  if (on == state_.KeyLineOn) return;
  state_.KeyLineOn = on;
  if (state_.PortOpen && !lines_.SetDtr(on)) Lost(lines_.Error());
}

bool PttPort::HasKeyLine() const {
  return PttKindOf(state_.PttPort) == PttKind::Serial;
}

void PttPort::Lost(const std::string& why) {
  if (!state_.PortOpen) return;  // told once: the port is already let go
  state_.PortOpen = false;
  missingWhy_ = why;
  // Closing a port that has gone lowers nothing, but it frees the device for its return; a rig
  // is sent PTT off, which it takes once it answers again.
  lines_.Close();
  if (lost_) lost_(PortDescription() + ": " + why);
}

bool PttPort::Missing() const {
  return state_.PttPort != kNoPort && !state_.PortOpen;
}

std::string PttPort::MissingWhy() const {
  if (pending_ != Pending::None) return "it is still being opened";
  return missingWhy_.empty() ? std::string("it is not open") : missingWhy_;
}

void PttPort::CheckPort() {
  if (state_.PortOpen && !lines_.Check()) Lost(lines_.Error());
}

bool PttPort::TryReopen() {
  if (!Missing()) return state_.PortOpen;
  if (pending_ != Pending::None) return false;  // the last try has not answered yet
  state_.KeyLineOn = false;
  if (lines_.Open(state_.PttPort)) {
    Held();
    if (back_) back_();
    return true;
  }
  if (lines_.LastOpen() == SerialLines::OpenAnswer::Pending) {
    pending_ = Pending::Quiet;
  } else {
    missingWhy_ = lines_.Error();
  }
  return false;
}

std::string PttPort::PortDescription() const {
  // The port word comes from QUAMBIX.INI or the settings file as it stands there.
  const std::string device = lines_.Device();
  if (device.empty() || device == state_.PttPort) return ShownValue(state_.PttPort);
  return ShownValue(state_.PttPort) + " (" + ShownValue(device) + ")";
}

}  // namespace tarnwick
