// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <string>

namespace tarnwick {

// The few system calls that drive a serial port's modem lines. The port code goes through
// this seam so that the exact order of its calls (which decides whether a radio is keyed for
// an instant when its port opens) can be checked on machines whose terminals have no lines.
class SerialSystemCalls {
 public:
  virtual ~SerialSystemCalls() = default;
  // The device node a name leads to once its links are followed (/dev/serial/by-id/... to
  // /dev/ttyUSB0): the name the port is locked under. The name itself when it leads nowhere.
  virtual std::string DeviceNode(const std::string& path) = 0;
  // Where the serial programs of this machine put their UUCP lock files.
  virtual std::filesystem::path LockFolder() = 0;
  // The file type and mode of a name (links followed: stat) or of an opened file (fstat);
  // -1 with errno when there is none.
  virtual int FileMode(const char* path, mode_t* mode) = 0;
  virtual int OpenedFileMode(int fd, mode_t* mode) = 0;
  virtual int Open(const char* path, int flags) = 0;
  virtual int Lock(int fd, int operation) = 0;  // flock
  // TIOCMBIS raises, TIOCMBIC lowers the modem lines given as TIOCM_ bits; TIOCMGET reads them
  // (into a copy that is dropped), which tells whether the port is still there.
  virtual int ModemLines(int fd, unsigned long request, int lines) = 0;
  virtual bool IsTerminal(int fd) = 0;
  // TIOCEXCL or TIOCNXCL.
  virtual int Exclusive(int fd, unsigned long request) = 0;
  virtual int GetAttributes(int fd, termios* settings) = 0;
  virtual int SetAttributes(int fd, int when, const termios* settings) = 0;
  virtual int Close(int fd) = 0;
};

// The calls themselves.
class PosixSerialSystemCalls final : public SerialSystemCalls {
 public:
  std::string DeviceNode(const std::string& path) override;
  std::filesystem::path LockFolder() override;
  int FileMode(const char* path, mode_t* mode) override;
  int OpenedFileMode(int fd, mode_t* mode) override;
  int Open(const char* path, int flags) override;
  int Lock(int fd, int operation) override;
  int ModemLines(int fd, unsigned long request, int lines) override;
  bool IsTerminal(int fd) override;
  int Exclusive(int fd, unsigned long request) override;
  int GetAttributes(int fd, termios* settings) override;
  int SetAttributes(int fd, int when, const termios* settings) override;
  int Close(int fd) override;
};

}  // namespace tarnwick
