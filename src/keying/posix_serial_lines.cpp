// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/posix_serial_lines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

#include "base/shown_value.h"
#include "keying/serial_open_error.h"

namespace tarnwick {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "PREFIXd" with one digit, as the configuration's four characters allow.
bool HasDigitAfter(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
         IsDigit(name.back());
}

}  // namespace

PosixSerialLines::PosixSerialLines(SerialSystemCalls& calls) : calls_(calls) {}

PosixSerialLines::~PosixSerialLines() {
  Close();
}

std::string PosixSerialLines::DevicePath(const std::string& portName) {
  if (HasDigitAfter(portName, "COM") && portName.back() != '0') {
    return "/dev/ttyS" + std::string(1, static_cast<char>(portName.back() - 1));
  }
  if (HasDigitAfter(portName, "USB")) return "/dev/ttyUSB" + portName.substr(3);
  if (HasDigitAfter(portName, "ACM")) return "/dev/ttyACM" + portName.substr(3);
  // A device path may not climb out of /dev.
  if (portName.size() > 5 && portName.compare(0, 5, "/dev/") == 0 &&
      portName.find("..") == std::string::npos) {
    return portName;
  }
  return {};
}

bool PosixSerialLines::Open(const std::string& portName) {
  Close();
  const std::string path = DevicePath(portName);
  device_ = path.empty() ? portName : path;
  error_.clear();
  if (path.empty()) {
    error_ = "no serial port of that name";
    return false;
  }
  // Only a character device can be a serial port: a link to a disk or a plain file is refused
  // before it is opened, let alone sent a line change.
  mode_t mode = 0;
  errno = 0;
  if (calls_.FileMode(path.c_str(), &mode) != 0) {
    error_ = SerialOpenReason(errno, path);
    return false;
  }
  if (!S_ISCHR(mode)) {
    error_ = NotASerialPortReason(false);
    return false;
  }
  // The UUCP lock, before the open: on Linux the open raises RTS and DTR, so opening a port
  // that another program drives would key its radio (root passes TIOCEXCL).
  lock_.emplace(calls_.LockFolder());
  if (!lock_->Take(calls_.DeviceNode(path), error_)) {
    lock_.reset();
    return false;
  }
  // Not the controlling terminal, and no wait for a carrier that a radio interface never
  // raises. A user outside the port's group (dialout) fails here; so does a port held
  // exclusively by another program (TIOCEXCL), with EBUSY.
  errno = 0;
  const int fd = calls_.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = SerialOpenReason(errno, path);
    lock_.reset();
    return false;
  }
  // The name may have been swapped since it was looked at: the opened file itself must be a
  // terminal before any line operation.
  if (calls_.OpenedFileMode(fd, &mode) != 0 || !S_ISCHR(mode) || !calls_.IsTerminal(fd)) {
    error_ = NotASerialPortReason(S_ISCHR(mode));
    calls_.Close(fd);
    lock_.reset();
    return false;
  }
  // A program that holds the port without the lock file (a rig control program) drives its
  // lines itself; two drivers of one PTT line key the radio when either says so. Its advisory
  // lock is honoured before the lines are touched, so a busy port is left as its holder has it.
  if (calls_.Lock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = "held by another program (it has the port locked; \"fuser -v " + ShownValue(path) +
             "\" tells which)";
    calls_.Close(fd);
    lock_.reset();
    return false;
  }
  // Linux raises DTR and RTS on the first open; drop both at once, before anything else, so
  // the radio is never keyed by opening its port.
  calls_.ModemLines(fd, TIOCMBIC, TIOCM_DTR | TIOCM_RTS);
  // No other open of the port while we hold it (root excepted).
  calls_.Exclusive(fd, TIOCEXCL);
  KeepLinesLowOnLastClose(fd);
  fd_ = fd;
  heldFd_.store(fd, std::memory_order_release);
  return true;
}

void PosixSerialLines::KeepLinesLowOnLastClose(int fd) {
  // When the last descriptor of a port is closed, the tty layer lowers DTR and RTS only if
  // HUPCL is set. A station killed (or crashed) mid-transmission closes its port without
  // running any code of ours, so without HUPCL the radio would stay keyed until someone
  // noticed. It is the one setting changed, and it is put back on a normal close.
  termios settings{};
  restoreNoHangup_ = false;
  if (calls_.GetAttributes(fd, &settings) != 0 || (settings.c_cflag & HUPCL) != 0) return;
  settings.c_cflag |= HUPCL;
  restoreNoHangup_ = calls_.SetAttributes(fd, TCSANOW, &settings) == 0;
}

bool PosixSerialLines::Gone(int error) {
  if (error == ENOTTY || error == EINVAL) return false;
  error_ = std::strerror(error != 0 ? error : EIO);
  return true;
}

bool PosixSerialLines::SwitchLines(int lines, bool on) {
  if (fd_ < 0) return true;
  errno = 0;
  if (calls_.ModemLines(fd_, on ? TIOCMBIS : TIOCMBIC, lines) == 0) return true;
  return !Gone(errno);
}

bool PosixSerialLines::SetRts(bool on) {
  return SwitchLines(TIOCM_RTS, on);
}

bool PosixSerialLines::SetDtr(bool on) {
  return SwitchLines(TIOCM_DTR, on);
}

bool PosixSerialLines::Check() {
  if (fd_ < 0) return true;
  errno = 0;
  if (calls_.ModemLines(fd_, TIOCMGET, 0) == 0) return true;
  return !Gone(errno);
}

void PosixSerialLines::LowerLinesNow() noexcept {
  const int fd = heldFd_.load(std::memory_order_acquire);
  if (fd >= 0) calls_.ModemLines(fd, TIOCMBIC, TIOCM_DTR | TIOCM_RTS);
}

void PosixSerialLines::Close() {
  if (fd_ < 0) return;
  heldFd_.store(-1, std::memory_order_release);
  SwitchLines(TIOCM_DTR | TIOCM_RTS, false);
  if (restoreNoHangup_) {
    termios settings{};
    if (calls_.GetAttributes(fd_, &settings) == 0) {
      settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
      calls_.SetAttributes(fd_, TCSANOW, &settings);
    }
    restoreNoHangup_ = false;
  }
  // The port may be opened again, by us or by another program; the lock goes with the close.
  calls_.Exclusive(fd_, TIOCNXCL);
  calls_.Close(fd_);
  fd_ = -1;
  // The lock file goes after the port is closed, so no other program opens it while we hold it.
  lock_.reset();
}

}  // namespace tarnwick
