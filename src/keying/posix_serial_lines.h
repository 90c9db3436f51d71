// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "keying/serial_lines.h"
#include "keying/serial_system_calls.h"
#include "keying/uucp_lock.h"

namespace tarnwick {

// The RTS and DTR lines of a real serial port on Linux, switched with the modem-line ioctls:
// each change sets or clears one line in the kernel, so it can neither undo the other line nor
// disturb the port's speed, framing or handshake, which are left as the system has them.
//
// The port is held exclusively: the UUCP lock file that the machine's serial programs take
// before they open a port (/run/lock/LCK..ttyUSB0), an advisory lock (flock) that a
// cooperating program also takes, and TIOCEXCL, which refuses every further open but root's.
// Nothing but a character device that is a terminal is ever sent a line change. While it is held,
// HUPCL is set, so that the kernel lowers both lines if the station dies without closing it.
//
// A port that has gone (an adapter unplugged, a hang-up) answers every call with EIO, ENODEV
// or ENXIO: that is a lost port. A terminal without modem lines (a pseudo-terminal) answers
// the line calls with ENOTTY: that is a port with nothing to switch, not a lost one.
class PosixSerialLines final : public SerialLines {
 public:
  PosixSerialLines() = default;
  // Through other system calls than the real ones (tests record them).
  explicit PosixSerialLines(SerialSystemCalls& calls);
  ~PosixSerialLines() override;
  PosixSerialLines(const PosixSerialLines&) = delete;
  PosixSerialLines& operator=(const PosixSerialLines&) = delete;

  bool Open(const std::string& portName) override;
  bool SetRts(bool on) override;
  bool SetDtr(bool on) override;
  // Reads the modem lines: a port that has gone answers with an error.
  bool Check() override;
  void Close() override;
  std::string Device() const override { return device_; }
  std::string Error() const override { return error_; }

  bool IsOpen() const { return fd_ >= 0; }
  // Any thread, at any moment, without waiting for anything: lowers both lines of the port
  // held, for a process that must end now while its window's thread may be stuck.
  void LowerLinesNow() noexcept;

  // The device a port name stands for, or an empty text for a name that names none:
  //   "COM1".."COM9"        /dev/ttyS0../dev/ttyS8 (the motherboard ports)
  //   "USB0".."USB9"        /dev/ttyUSB0.. (USB serial adapters)
  //   "ACM0".."ACM9"        /dev/ttyACM0.. (USB modems and CDC adapters)
  //   "/dev/..."            that device, as it stands
  // The configuration keeps four characters of a port name, so only the short names come
  // from it; a full device path is for callers that name a device directly.
  static std::string DevicePath(const std::string& portName);

 private:
  bool SwitchLines(int lines, bool on);
  // After a failed call on the port held: whether the port has gone (rather than the call
  // being one this kind of terminal does not know), with the reason kept.
  bool Gone(int error);
  void KeepLinesLowOnLastClose(int fd);
  PosixSerialSystemCalls posixCalls_;
  SerialSystemCalls& calls_ = posixCalls_;
  int fd_ = -1;
  std::atomic<int> heldFd_{-1};   // fd_, for LowerLinesNow
  bool restoreNoHangup_ = false;  // HUPCL was clear before we set it
  std::string device_;
  std::string error_;
  std::optional<UucpLock> lock_;  // while the port is held (or being opened)
};

}  // namespace tarnwick
