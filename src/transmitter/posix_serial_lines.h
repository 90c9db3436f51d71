#pragma once

#include <string>

#include "transmitter/serial_lines.h"

namespace tarnwick {

// The serial lines of a real port on Linux. "COM1".."COM4" name /dev/ttyS0../dev/ttyS3; a
// short word such as "USB0" or "ACM0" names /dev/ttyUSB0 or /dev/ttyACM0.
class PosixSerialLines final : public SerialLines {
 public:
  PosixSerialLines() = default;
  ~PosixSerialLines() override;
  PosixSerialLines(const PosixSerialLines&) = delete;
  PosixSerialLines& operator=(const PosixSerialLines&) = delete;

  bool Open(const std::string& portName) override;
  void SetRts(bool on) override;
  void SetDtr(bool on) override;
  void Close() override;

  // The device path that a port name stands for.
  static std::string DevicePath(const std::string& portName);

 private:
  int fd_ = -1;
};

}  // namespace tarnwick
