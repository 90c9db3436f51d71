// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

// Reads up to `wanted` bytes from the start; false on a failed read.
bool ReadFromStart(int fd, std::size_t wanted, std::vector<unsigned char>& bytes) {
  bytes.resize(wanted);
  std::size_t done = 0;
  bool ok = true;
  while (done < wanted) {
    const ssize_t n = ::pread(fd, bytes.data() + done, wanted - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;  // the file was cut shorter since it was measured
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return ok;
}

}  // namespace

bool LoadRecording(int fd, std::vector<unsigned char>& bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    bytes.clear();
    return false;
  }
  const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  return ReadFromStart(fd, std::min(size, kMaxRecordingBytes), bytes);
}

bool LoadRecordingFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                       std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool read = regular && LoadRecording(fd, bytes);
  const int readError = errno;
  ::close(fd);
  if (!regular) {
    error = path.string() + " is not a regular file";
    return false;
  }
  if (!read) {
    error = "cannot read " + path.string() + ": " + std::strerror(readError);
    return false;
  }
  if (info.st_size == 0) {
    error = path.string() + " holds no records";
    return false;
  }
  if (info.st_size % kSpectrumRecordBytes != 0) {
    error = path.string() + " is cut short: " + std::to_string(info.st_size) +
            " bytes is not a whole number of 1024-byte records";
    return false;
  }
  return true;
}

}  // namespace tarnwick
