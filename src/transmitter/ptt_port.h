#pragma once

#include "core/controls.h"
#include "core/station_state.h"
#include "transmitter/serial_lines.h"

namespace tarnwick {

// The configured serial port and its two lines: RTS follows Tx ON and Tx OFF, DTR the tone
// elements and the keyed Morse ident.
class PttPort {
 public:
  PttPort(StationState& state, Controls& controls, SerialLines& lines);

  void OpenPttPort();
  void ReopenPttPort();
  void SetPttLine(bool on);
  void SetKeyLine(bool on);

 private:
  StationState& state_;
  Controls& controls_;
  SerialLines& lines_;
};

}  // namespace tarnwick
