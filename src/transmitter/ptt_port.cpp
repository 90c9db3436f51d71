#include "transmitter/ptt_port.h"

#include "core/ptt_choice.h"
#include "core/shown_value.h"

namespace tarnwick {

namespace {
constexpr std::string_view kNoPort = "NONE";
}  // namespace

PttPort::PttPort(StationState& state, Controls& controls, SerialLines& lines)
    : state_(state), controls_(controls), lines_(lines) {}

void PttPort::OpenPttPort() {
  // Whatever the key line was, a freshly opened port has it off.
  state_.KeyLineOn = false;
  if (!lines_.Open(state_.PttPort)) {
    // The window's own words first; then which device, why, and what to do about it.
    controls_.MessageBox(kStationTitle,
                         "Cannot open COM Port\n" + PortDescription() + ": " + lines_.Error());
    return;
  }
  // Opening lowered both lines before anything else could touch them: the radio stays
  // unkeyed until Tx ON.
  state_.PortOpen = true;
}

void PttPort::ReopenPttPort() {
  if (state_.PttPort == kNoPort) {
    // A port given up for "NONE" goes, with both lines low: left open, its PTT would go on
    // following Tx ON and Tx OFF, and its key line stay where the last element left it.
    if (!state_.PortOpen) return;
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
  // A re-open in the middle of a transmission (a change of speed) must not leave the radio
  // unkeyed while the text goes on being used up: PTT comes straight back, and the key line,
  // counted as off, follows the next tone element.
  if (state_.TxActive) SetPttLine(true);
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
  // Closing a port that has gone lowers nothing, but it frees the device for its return.
  lines_.Close();
  if (lost_) lost_(PortDescription() + ": " + why);
}

bool PttPort::Missing() const {
  return state_.PttPort != kNoPort && !state_.PortOpen;
}

void PttPort::CheckPort() {
  if (state_.PortOpen && !lines_.Check()) Lost(lines_.Error());
}

bool PttPort::TryReopen() {
  if (!Missing()) return state_.PortOpen;
  state_.KeyLineOn = false;
  if (!lines_.Open(state_.PttPort)) return false;
  state_.PortOpen = true;
  if (state_.TxActive) SetPttLine(true);
  return state_.PortOpen;
}

std::string PttPort::PortDescription() const {
  // The port word comes from QUAMBIX.INI or the settings file as it stands there.
  const std::string device = lines_.Device();
  if (device.empty() || device == state_.PttPort) return ShownValue(state_.PttPort);
  return ShownValue(state_.PttPort) + " (" + ShownValue(device) + ")";
}

}  // namespace tarnwick
