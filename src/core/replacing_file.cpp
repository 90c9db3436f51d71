#include "core/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwick {

bool ReplacingFile::Open(const std::filesystem::path& target) {
  Discard();
  error_.clear();
  target_ = target;
  if (!target.has_filename()) {
    error_ = "cannot write " + target.string() + ": not a file name";
    return false;
  }
  // A hidden name of our own beside the target: the rename then stays within one file
  // system, and the file gets the usual permissions of a new file.
  const std::string stem = "." + target.filename().string() + ".part-" + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = target.parent_path() / (stem + "-" + std::to_string(attempt));
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  Fail(error);
  return false;
}

bool ReplacingFile::Write(const void* bytes, std::size_t size) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd_, p, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    p += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (temporary_.empty()) return false;
  if (fd_ >= 0) {
    // The data reach the disk before the name does: after a crash the name holds the old
    // file or the whole new one, never an empty one.
    if (fsync(fd_) != 0) {
      Fail(errno);
      Discard();
      return false;
    }
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
      Fail(errno);
      Discard();
      return false;
    }
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

void ReplacingFile::Fail(int error) {
  error_ = "cannot write " + target_.string() + ": " + std::strerror(error);
}

}  // namespace tarnwick
