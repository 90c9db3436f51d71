// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/shown_value.h"

namespace tarnwick {

namespace {

bool IsAlive(pid_t pid) {
  // EPERM: the process is there, only not ours (a daemon of another user).
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

std::filesystem::path UucpLock::SystemFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory("/run/lock", ec)) return "/run/lock";
  return "/var/lock";
}

std::string UucpLock::FileNameOf(const std::string& device) {
  std::string name = device;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

pid_t UucpLock::HolderOf(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  std::array<char, 32> text{};
  const ssize_t got = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  if (got <= 0) return 0;
  // Old programs wrote the number as four binary bytes; everyone since writes it in ASCII.
  if (got == sizeof(int) && (text[0] < ' ' || text[3] < ' ')) {
    int binary = 0;
    std::memcpy(&binary, text.data(), sizeof binary);
    return binary;
  }
  long pid = 0;
  return std::sscanf(text.data(), "%ld", &pid) == 1 ? static_cast<pid_t>(pid) : 0;
}

bool UucpLock::Take(const std::string& device, std::string& error) {
  Release();
  const std::filesystem::path path = folder_ / FileNameOf(device);
  // Twice at most: once more after a stale lock was removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::array<char, 16> text{};
      const int length =
          std::snprintf(text.data(), text.size(), "%10ld\n", static_cast<long>(::getpid()));
      const bool written = ::write(fd, text.data(), static_cast<std::size_t>(length)) == length;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        return true;  // a full disk: no lock, as with no folder
      }
      held_ = path;
      return true;
    }
    if (errno != EEXIST) return true;  // no folder to lock in, or not ours to write
    const pid_t holder = HolderOf(path);
    if (IsAlive(holder)) {
      error = "held by another program (process " + std::to_string(holder) + ", lock file " +
              ShownValue(path.string()) + ")";
      return false;
    }
    // Left behind by a program that died (or unreadable): nobody holds the port.
    ::unlink(path.c_str());
  }
  error = "its lock file " + ShownValue(path.string()) + " keeps coming back";
  return false;
}

void UucpLock::Release() {
  if (held_.empty()) return;
  // A lock another program took over meanwhile (after deciding ours was stale) is its own.
  if (HolderOf(held_) == ::getpid()) ::unlink(held_.c_str());
  held_.clear();
}

}  // namespace tarnwick
