// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace tarnwick {

// A station's claim on its folder: two stations in one folder would write the same
// QUAMBIX.INI, tarnwick.conf (the armed schedule) and store.dat, and each would undo what the
// other set. The claim is an advisory lock (flock) on the file `tarnwick.lock` in the folder,
// which holds the holder's process number for the message of a station turned away. The
// kernel lets the lock go however the holder ends, a crash or kill -9 too, so a lock is never
// left behind by a station that has gone; the file stays, and means nothing unlocked.
class FolderLock {
 public:
  static constexpr const char* kFileName = "tarnwick.lock";

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Answer {
    Taken,
    Held,        // another station holds the folder: `error` names its process
    NotLockable  // the lock file cannot be made (a read-only folder): `error` says why
  };
  Answer Take(const std::filesystem::path& folder, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace tarnwick
