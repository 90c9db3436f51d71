#pragma once

#include <functional>
#include <string>

#include "core/controls.h"
#include "core/station_state.h"
#include "transmitter/serial_lines.h"

namespace tarnwick {

// The configured serial port and its two lines: RTS is the transmitter's PTT and follows Tx ON
// and Tx OFF; DTR is its key line and follows the tone elements and the keyed Morse ident.
// Every line change is one call on the port, so no change can undo another.
class PttPort {
 public:
  PttPort(StationState& state, Controls& controls, SerialLines& lines);

  // Opens the port named by `PttPort` with both lines off; a port that cannot be opened is
  // reported once, and the station goes on without one.
  void OpenPttPort();
  // Closes the port held, both lines low, and opens the configured one again, unless that is
  // "NONE". While transmitting, PTT is raised again on the new port.
  void ReopenPttPort();
  // PTT on or off, written on every call. Nothing happens without a port.
  void SetPttLine(bool on);
  // The key line, written only when it changes. `KeyLineOn` follows the request also without
  // a port.
  void SetKeyLine(bool on);
  // Whether the Hell elements key the line: only when a serial port is configured.
  bool KeyLineFollowsElements() const { return HasKeyLine(); }
  // Whether the configured PTT has a key line: a serial port has (DTR); a PTT through a rig's
  // control or a sound interface has not, and the Morse ident then goes out as audio.
  bool HasKeyLine() const;

  // The keying lost: the port has gone (a line change or a check failed), or another keying
  // device of the station reports that it failed. The port is let go, PTT counts as down, and
  // the handler is told once, with what failed and why; until the port is held again the line
  // changes do nothing. On the window's thread.
  void SetLostHandler(std::function<void(const std::string& what)> lost) {
    lost_ = std::move(lost);
  }
  void Lost(const std::string& why);
  // A port configured (not "NONE") but not held: it could not be opened, or it was lost.
  bool Missing() const;
  // Asks the port held whether it is still there; a port that has gone is lost.
  void CheckPort();
  // Opens the configured port again, quietly: true when it is held now. While transmitting,
  // PTT goes up on it at once, as after any re-open.
  bool TryReopen();
  // Why the last line change or check failed.
  std::string LastError() const { return lines_.Error(); }
  // The port's device, for the operator: "COM1 (/dev/ttyS0)".
  std::string PortDescription() const;

 private:
  StationState& state_;
  Controls& controls_;
  SerialLines& lines_;
  std::function<void(const std::string&)> lost_;
};

}  // namespace tarnwick
