// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tarnwick {

// The lock file that every serial program on the machine (minicom, a rig control daemon, a
// modem dialer) takes before it opens a port: /run/lock/LCK..ttyUSB0, holding the holder's
// process number as ten ASCII characters and a line end. Taking it before the open matters:
// on Linux the open itself raises RTS and DTR, so merely opening a port another program drives
// can key its radio.
//
// A lock left by a process that is no longer alive is stale and taken over. A folder where no
// lock can be made (missing, read-only) is no reason to refuse a port: without a folder nobody
// locks, and the advisory flock and TIOCEXCL still stand.
class UucpLock {
 public:
  explicit UucpLock(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~UucpLock() { Release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // The folder the serial programs of this machine lock in: /run/lock, or /var/lock where
  // there is no /run/lock.
  static std::filesystem::path SystemFolder();
  // The lock file's name for a device node (after its links): "LCK..ttyUSB0" for
  // /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3.
  static std::string FileNameOf(const std::string& device);

  // Takes the lock of `device`. False when a live process holds it, with `error` naming it.
  bool Take(const std::string& device, std::string& error);
  // Removes the lock file, when it still names this process.
  void Release();
  // The lock file held, empty when none.
  const std::filesystem::path& Held() const { return held_; }

 private:
  // The process number a lock file names, or 0 when it names none that can be read.
  static pid_t HolderOf(const std::filesystem::path& path);

  std::filesystem::path folder_;
  std::filesystem::path held_;
};

}  // namespace tarnwick
