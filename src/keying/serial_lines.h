// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace tarnwick {

// The serial port that keys the transmitter: RTS is the press-to-talk line, DTR the key line.
// No data ever crosses the port. Each line change is one indivisible operation on the port
// that leaves its other settings (speed, framing, handshake) as they are.
//
// A port can go away while it is held: a USB adapter unplugged, a hang-up. A line change (or a
// check) then fails, and the port is of no more use until it is opened again; Error() says
// what happened, and Device() which device it was.
class SerialLines {
 public:
  // How an opening went, for lines that answer it later (a rig asked over the network).
  enum class OpenAnswer { Held, Failed, Pending };

  virtual ~SerialLines() = default;
  // Opens the port of that name ("COM1", "USB0", a device path, ...) and lowers both lines
  // before anything else touches it. False when the port cannot be opened, or not yet: lines
  // that take their time to open (a rig asked over the network) answer later, see LastOpen.
  virtual bool Open(const std::string& portName) = 0;
  // After an Open that answered false: Pending while the lines are still opening (the opened
  // notice says when that is over), then Held or Failed. Lines that answer at once say Failed.
  // Asked on the caller's thread.
  virtual OpenAnswer LastOpen() { return OpenAnswer::Failed; }
  // False when the port held has gone; true when it took the change, and when no port is
  // held (nothing to change).
  virtual bool SetRts(bool on) = 0;
  virtual bool SetDtr(bool on) = 0;
  // Whether the port held is still there, asked without changing either line.
  virtual bool Check() { return true; }
  // Lowers both lines and closes the port. Harmless when none is open.
  virtual void Close() = 0;
  // The last close of the run, after which nothing queued is ever done: a PTT that may still be
  // up is lowered now, waited for within a bound of the lines' own.
  virtual void CloseForExit() { Close(); }
  // The device the last port opened (or tried) stands for, such as "/dev/ttyUSB0".
  virtual std::string Device() const { return {}; }
  // Why the last open, line change or check failed.
  virtual std::string Error() const { return {}; }
  // A port whose line changes are made on a thread of their own (a rig through Hamlib) finds
  // its failures there: this is called on that thread, and the next Check() says so.
  virtual void SetFailureNotice(std::function<void()>) {}
  // Lines that open later call this on their own thread when an opening is over.
  virtual void SetOpenedNotice(std::function<void()>) {}
  // A PTT through a rig's own control reads the rig's dial frequency (in hertz) at each
  // check; this is called with it, on the thread that read it.
  virtual void SetDialNotice(std::function<void(double hertz)>) {}
};

}  // namespace tarnwick
