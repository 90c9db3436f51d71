// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnwick {

namespace {

// The process number the holder wrote, or 0 when none can be read.
long HolderIn(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

FolderLock::Answer FolderLock::Take(const std::filesystem::path& folder, std::string& error) {
  const std::filesystem::path path = folder / kFileName;
  // No O_TRUNC: the holder's number must stay readable until the lock is ours.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder this station may only read (a service's sandbox shows it another station's folder
  // read-only) is still another station's: a lock is taken on a file opened for reading too.
  const bool readOnly = fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
  if (readOnly) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot lock the folder: " + path.string() + ": " + std::strerror(errno);
    return Answer::NotLockable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    const long holder = why == EWOULDBLOCK ? HolderIn(fd) : 0;
    close(fd);
    if (why != EWOULDBLOCK) {
      error = "cannot lock the folder: " + path.string() + ": " + std::strerror(why);
      return Answer::NotLockable;
    }
    error = "the folder " + folder.string() + " is in use by another station" +
            (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
            ": give each station a folder of its own (--folder)";
    return Answer::Held;
  }
  // Ten characters and a line end, as the serial programs write their lock files. Should it not
  // be written, the lock holds all the same: only the message of a station turned away lacks
  // the number.
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  if (!readOnly && ftruncate(fd, 0) == 0) {
    (void)!pwrite(fd, text, static_cast<std::size_t>(length), 0);
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return Answer::Taken;
}

}  // namespace tarnwick
