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
  // Without O_TRUNC: the file is only emptied once the lock shows nobody else is writing it.
  // O_NONBLOCK keeps a FIFO of that name from holding the window until a reader comes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    Fail(errno);
    return OpenOutcome::Failed;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = "it is not a regular file";
    ::close(fd);
    return OpenOutcome::Failed;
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

bool RecordingFile::Fail(int error) {
  error_ = std::strerror(error);
  return false;
}

}  // namespace tarnwick
