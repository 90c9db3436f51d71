// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/serial_system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "keying/uucp_lock.h"

namespace tarnwick {

// Hands the port code's requests on to the system, nearly all of them as one call whose result
// goes straight back, so a failure leaves errno for the caller to read. No state is kept between
// calls: the caller owns each descriptor and decides the order. DeviceNode differs in that a
// failure gives back the path it was asked about.
std::string PosixSerialSystemCalls::DeviceNode(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

std::filesystem::path PosixSerialSystemCalls::LockFolder() {
  return UucpLock::SystemFolder();
}

int PosixSerialSystemCalls::FileMode(const char* path, mode_t* mode) {
  struct stat info {};
  // On failure the caller's mode is left as it was, so it means something only after a return of
  // 0.
  if (::stat(path, &info) != 0) return -1;
  *mode = info.st_mode;
  return 0;
}

int PosixSerialSystemCalls::OpenedFileMode(int fd, mode_t* mode) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  *mode = info.st_mode;
  return 0;
}

int PosixSerialSystemCalls::Open(const char* path, int flags) {
  return ::open(path, flags);
}

int PosixSerialSystemCalls::Lock(int fd, int operation) {
  return ::flock(fd, operation);
}

int PosixSerialSystemCalls::ModemLines(int fd, unsigned long request, int lines) {
  // The modem line requests take a pointer to the bits, not the bits themselves; it points at this
  // method's own copy.
  return ::ioctl(fd, request, &lines);
}

bool PosixSerialSystemCalls::IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

int PosixSerialSystemCalls::Exclusive(int fd, unsigned long request) {
  // TIOCEXCL and TIOCNXCL take no argument, so none is passed.
  return ::ioctl(fd, request);
}

int PosixSerialSystemCalls::GetAttributes(int fd, termios* settings) {
  return ::tcgetattr(fd, settings);
}

int PosixSerialSystemCalls::SetAttributes(int fd, int when, const termios* settings) {
  return ::tcsetattr(fd, when, settings);
}

int PosixSerialSystemCalls::Close(int fd) {
  return ::close(fd);
}

}  // namespace tarnwick
