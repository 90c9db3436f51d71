// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "keying/serial_system_calls.h"
#include "keying/uucp_lock.h"

namespace tarnwick {

// Serial system calls that only write down what was asked, one line a call, with the flags
// spelled out; a port whose answers the test chooses. The UUCP lock files go to a folder of
// the fake's own, and an open made while the port's lock file is there says so ("[LCK]").
class RecordingSerialCalls final : public SerialSystemCalls {
 public:
  RecordingSerialCalls() {
    std::string pattern = (std::filesystem::temp_directory_path() / "serial-locks-XXXXXX");
    if (::mkdtemp(pattern.data()) != nullptr) lockFolder = pattern;
  }
  ~RecordingSerialCalls() override {
    std::error_code ec;
    if (!lockFolder.empty()) std::filesystem::remove_all(lockFolder, ec);
  }
  RecordingSerialCalls(const RecordingSerialCalls&) = delete;
  RecordingSerialCalls& operator=(const RecordingSerialCalls&) = delete;

  std::vector<std::string> calls;
  std::filesystem::path lockFolder;
  // What stat and fstat say the port is; the error of a stat or an open that fails.
  mode_t fileType = S_IFCHR;
  int statError = 0;
  int openError = ENOENT;
  bool openFails = false;
  bool lockFails = false;
  bool isTerminal = true;
  bool getAttributesFails = false;
  // The error every modem-line call answers with from now on (0: none), as a port that has gone
  // answers with EIO and a terminal without modem lines with ENOTTY.
  int modemLinesError = 0;
  tcflag_t cflag = CS8 | CREAD | CLOCAL;  // the port's control modes, as the system has them
  std::vector<termios> written;           // every termios handed to SetAttributes

  static constexpr int kFd = 7;

  std::string DeviceNode(const std::string& path) override { return path; }
  std::filesystem::path LockFolder() override { return lockFolder; }
  int FileMode(const char* path, mode_t* mode) override {
    calls.push_back(std::string("stat ") + path);
    if (statError != 0) {
      errno = statError;
      return -1;
    }
    *mode = fileType | 0660;
    return 0;
  }
  int OpenedFileMode(int fd, mode_t* mode) override {
    calls.push_back(Fd(fd) + "fstat");
    *mode = fileType | 0660;
    return 0;
  }
  int Open(const char* path, int flags) override {
    std::string text = std::string("open ") + path;
    const int known = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if ((flags & O_ACCMODE) == O_RDWR) text += " O_RDWR";
    if (flags & O_NOCTTY) text += " O_NOCTTY";
    if (flags & O_NONBLOCK) text += " O_NONBLOCK";
    if (flags & O_CLOEXEC) text += " O_CLOEXEC";
    if ((flags & ~known) != 0) text += " +other";
    if (std::filesystem::exists(lockFolder / UucpLock::FileNameOf(path))) text += " [LCK]";
    calls.push_back(text);
    if (openFails) errno = openError;
    return openFails ? -1 : kFd;
  }
  int Lock(int fd, int operation) override {
    calls.push_back(Fd(fd) + "flock" + (operation & LOCK_EX ? " LOCK_EX" : "") +
                    (operation & LOCK_NB ? " LOCK_NB" : "") +
                    (operation & LOCK_UN ? " LOCK_UN" : ""));
    return lockFails ? -1 : 0;
  }
  int ModemLines(int fd, unsigned long request, int lines) override {
    std::string text = Fd(fd);
    text += request == TIOCMBIS   ? "raise"
            : request == TIOCMBIC ? "lower"
            : request == TIOCMGET ? "get lines"
                                  : "modem?";
    if (lines & TIOCM_DTR) text += " DTR";
    if (lines & TIOCM_RTS) text += " RTS";
    if ((lines & ~(TIOCM_DTR | TIOCM_RTS)) != 0) text += " +other";
    calls.push_back(text);
    if (modemLinesError == 0) return 0;
    errno = modemLinesError;
    return -1;
  }
  bool IsTerminal(int fd) override {
    calls.push_back(Fd(fd) + "isatty");
    return isTerminal;
  }
  int Exclusive(int fd, unsigned long request) override {
    calls.push_back(Fd(fd) + (request == TIOCEXCL   ? "TIOCEXCL"
                              : request == TIOCNXCL ? "TIOCNXCL"
                                                    : "exclusive?"));
    return 0;
  }
  int GetAttributes(int fd, termios* settings) override {
    calls.push_back(Fd(fd) + "tcgetattr");
    if (getAttributesFails) return -1;
    *settings = Current();
    return 0;
  }
  int SetAttributes(int fd, int when, const termios* settings) override {
    calls.push_back(Fd(fd) + "tcsetattr" + (when == TCSANOW ? " TCSANOW" : " later") +
                    (settings->c_cflag & HUPCL ? " HUPCL" : " -HUPCL"));
    written.push_back(*settings);
    cflag = settings->c_cflag;
    return 0;
  }
  int Close(int fd) override {
    calls.push_back(Fd(fd) + "close");
    return 0;
  }

  // The settings a real port would report: a few distinctive modes and a speed.
  termios Current() const {
    termios t{};
    t.c_iflag = IGNBRK;
    t.c_oflag = 0;
    t.c_cflag = cflag;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 1;
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    return t;
  }

 private:
  static std::string Fd(int fd) { return fd == kFd ? "" : "fd" + std::to_string(fd) + " "; }
};

}  // namespace tarnwick
