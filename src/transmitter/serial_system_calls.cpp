#include "transmitter/serial_system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnwick {

int PosixSerialSystemCalls::Open(const char* path, int flags) {
  return ::open(path, flags);
}

int PosixSerialSystemCalls::Lock(int fd, int operation) {
  return ::flock(fd, operation);
}

int PosixSerialSystemCalls::ModemLines(int fd, unsigned long request, int lines) {
  return ::ioctl(fd, request, &lines);
}

bool PosixSerialSystemCalls::IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

int PosixSerialSystemCalls::Exclusive(int fd, unsigned long request) {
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
