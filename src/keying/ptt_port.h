// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "controls/controls.h"
#include "keying/serial_lines.h"
#include "state/station_state.h"

namespace tarnwick {

// The configured serial port and its two lines: RTS is the transmitter's PTT and follows Tx ON
// and Tx OFF; DTR is its key line and follows the tone elements and the keyed Morse ident.
// Every line change is one call on the port, so no change can undo another.
class PttPort {
 public:
  PttPort(StationState& state, Controls& controls, SerialLines& lines);

  // Opens the port named by `PttPort` with both lines off; a port that cannot be opened is
  // reported once, and the station goes on without one. A PTT that takes its time to open (a
  // rig asked over the network) is held once SettleOpen finds it answered.
  void OpenPttPort();
  // Closes the port held, both lines low, and opens the configured one again, unless that is
  // "NONE". Never while transmitting: the radio would be unkeyed under its audio.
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
  // device of the station reports that it failed. The port is let go (a rig is sent PTT off),
  // PTT counts as down, and the handler is told once, with what failed and why; until the port
  // is held again the line changes do nothing. On the window's thread.
  void SetLostHandler(std::function<void(const std::string& what)> lost) {
    lost_ = std::move(lost);
  }
  void Lost(const std::string& why);
  // A port configured (not "NONE") but not held: it could not be opened, it was lost, or it is
  // still being opened.
  bool Missing() const;
  // An opening not yet answered.
  bool Opening() const { return pending_ != Pending::None; }
  // Why the port configured is not held, for the operator: what the last opening or the loss
  // found, or that it is still being opened.
  std::string MissingWhy() const;
  // Asks the port held whether it is still there; a port that has gone is lost.
  void CheckPort();
  // Opens the configured port again, quietly: true when it is held now. A port that comes back
  // has both lines low, also during a transmission: it is never keyed in the middle of one.
  bool TryReopen();
  // Told when a port lost or missing is held again, by TryReopen or once its opening answers.
  void SetBackHandler(std::function<void()> back) { back_ = std::move(back); }
  // Takes the answer of an opening that answers later, once it is in: the port held, or the
  // failure said as at an opening. Harmless at any time; the lines' opened notice and the
  // station's looks at its devices call it.
  void SettleOpen();
  // Why the last line change or check failed.
  std::string LastError() const { return lines_.Error(); }
  // The port's device, for the operator: "COM1 (/dev/ttyS0)".
  std::string PortDescription() const;

 private:
  StationState& state_;
  Controls& controls_;
  // An opening that answers later, and whether its failure is said (an opening the operator
  // or the start-up asked for) or not (a quiet retry).
  enum class Pending { None, Told, Quiet };
  void Held();
  void CannotOpen();

  SerialLines& lines_;
  std::function<void(const std::string&)> lost_;
  std::function<void()> back_;
  Pending pending_ = Pending::None;
  std::string missingWhy_;
};

}  // namespace tarnwick
