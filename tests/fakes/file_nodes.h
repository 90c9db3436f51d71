// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tarnwick::testing {

// A FIFO with a program reading from it, as a log reader or a prank would leave under a
// station's file name. The reader is there from the start, so a writer that opens the FIFO
// is not held up: a test then sees what was written instead of hanging.
class WaitingFifo {
 public:
  explicit WaitingFifo(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0600) == 0) {
      reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
  }
  ~WaitingFifo() {
    if (reader_ >= 0) close(reader_);
  }
  WaitingFifo(const WaitingFifo&) = delete;
  WaitingFifo& operator=(const WaitingFifo&) = delete;

  bool Ready() const { return reader_ >= 0; }
  // What has come through the FIFO so far.
  std::string Received() {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  int reader_ = -1;
};

// Counts the opens of one node (a FIFO, a device, a file; a link is followed) through inotify:
// how a test shows that the station never opened what it must not touch. Opening a serial
// device raises its lines, so merely opening one can key a transmitter.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& node)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, node.c_str(), IN_OPEN) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool Ready() const { return fd_ >= 0; }
  // The opens since the watch began.
  int Opens() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0) ++opens_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens_;
  }

 private:
  int fd_ = -1;
  int opens_ = 0;
};

}  // namespace tarnwick::testing
