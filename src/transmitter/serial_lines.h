#pragma once

#include <string>

namespace tarnwick {

// The serial port that keys the transmitter: RTS is the press-to-talk line, DTR the key line.
// No data ever crosses the port. Each line change is one indivisible operation on the port
// that leaves its other settings (speed, framing, handshake) as they are.
class SerialLines {
 public:
  virtual ~SerialLines() = default;
  // Opens the port of that name ("COM1", "USB0", a device path, ...) and lowers both lines
  // before anything else touches it. False when the port cannot be opened.
  virtual bool Open(const std::string& portName) = 0;
  virtual void SetRts(bool on) = 0;
  virtual void SetDtr(bool on) = 0;
  // Lowers both lines and closes the port. Harmless when none is open.
  virtual void Close() = 0;
};

}  // namespace tarnwick
