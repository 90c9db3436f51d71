// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tarnwick {

bool ReplacingFile::Open(const std::filesystem::path& target, Target accepted) {
  Discard();
  error_.clear();
  target_ = target;
  if (target == "-" && accepted == Target::FileOrDevice) return OpenStandardOutput();
  if (!target.has_filename()) {
    error_ = "cannot write " + target.string() + ": not a file name";
    return false;
  }
  // What the name finally stands for, as the system sees it: "/dev/stdout" of a program
  // writing into a pipe is a link to a link to "pipe:[1234]", a name no folder holds.
  struct stat info {};
  if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      Fail(EISDIR);
      return false;
    }
    if (accepted == Target::RegularFileOnly) {
      error_ = "cannot write " + target_.string() + ": it is not a regular file";
      return false;
    }
    return OpenDevice();
  }
  // A link is followed to the file it names, so the rename replaces that file and not the
  // link; a link to nothing yet creates the file it names.
  std::error_code ec;
  std::filesystem::path real = target;
  for (int hops = 0; std::filesystem::is_symlink(real, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(real, ec);
    if (ec || hops == 40) {
      Fail(ec ? ec.value() : ELOOP);
      return false;
    }
    real = next.is_absolute() ? next : real.parent_path() / next;
  }
  destination_ = real;
  // A hidden name of our own beside the file: the rename then stays within one file system,
  // and the file gets the usual permissions of a new file.
  std::string stem = ".";
  stem += real.filename().string();
  stem += ".part-";
  stem += std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = real.parent_path() / (stem + "-" + std::to_string(attempt));
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  Fail(error);
  return false;
}

bool ReplacingFile::OpenDevice() {
  // A FIFO or a device cannot be replaced, only written: into the pipe a reader waits on, or
  // onto the device itself. Nothing is created, truncated or removed, whatever happens.
  fd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno);
    return false;
  }
  direct_ = true;
  return true;
}

bool ReplacingFile::OpenStandardOutput() {
  // A copy of the descriptor, so that the commit's close leaves the process's own standard
  // output open.
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    Fail(errno);
    return false;
  }
  direct_ = true;
  return true;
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
  if (direct_) {
    direct_ = false;
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) Fail(errno);
    return closed == 0;
  }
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
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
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
  direct_ = false;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

std::string SameFileError(const std::filesystem::path& input, const std::filesystem::path& output) {
  return output.string() + " is the input " + input.string() +
         ": writing it would destroy what is being read; choose another output";
}

void ReplacingFile::Fail(int error) {
  const std::string name = target_ == "-" ? "the standard output" : target_.string();
  error_ = "cannot write " + name + ": " + std::strerror(error);
}

}  // namespace tarnwick
