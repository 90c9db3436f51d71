// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

RecordingFile::OpenOutcome RecordingFile::Open(const std::filesystem::path& path) {
  Close();
  error_.clear();
  // Anything but a regular file under the name (through its links) is refused before it is
  // opened: a FIFO's reader would take the opening for a writer come, and opening a serial
  // device raises its lines, which may key a transmitter.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return NotARegularFile();
  // Without O_TRUNC: the file is only emptied once the lock shows nobody else is writing it.
  // Should the name be swapped for a FIFO or a device after the look above, O_NONBLOCK keeps
  // the open from holding the window until a reader comes, and the look below refuses it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    Fail(errno);
    return OpenOutcome::Failed;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return NotARegularFile();
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return OpenOutcome::Busy;
    Fail(error);
    return OpenOutcome::Failed;
  }
  fd_ = fd;
  records_ = 0;
  return OpenOutcome::Opened;
}

bool RecordingFile::StartOver() {
  if (fd_ < 0) return false;
  records_ = 0;
  if (::ftruncate(fd_, 0) != 0) return Fail(errno);
  return true;
}

bool RecordingFile::Append(const SpectrumRecordBytes& record) {
  if (fd_ < 0) return false;
  const off_t start = static_cast<off_t>(records_) * kSpectrumRecordBytes;
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n =
        ::pwrite(fd_, record.data() + done, record.size() - done, start + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // A part-record would shift every later reading of the file by its length.
      if (done > 0) (void)::ftruncate(fd_, start);
      return Fail(error);
    }
    done += static_cast<std::size_t>(n);
  }
  ++records_;
  return true;
}

bool RecordingFile::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  // Closing gives up the lock with the descriptor.
  if (::close(fd) != 0 && errno != EINTR) return Fail(errno);
  return true;
}

RecordingFile::OpenOutcome RecordingFile::NotARegularFile() {
  error_ = "it is not a regular file";
  return OpenOutcome::Failed;
}

bool RecordingFile::Fail(int error) {
  error_ = std::strerror(error);
  return false;
}

}  // namespace tarnwick
