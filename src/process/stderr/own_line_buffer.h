// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <streambuf>
#include <string>

namespace tarnwick::app {

// The station's own stream to stderr (std::cerr), a line at a time into a pipe that is never
// waited on. A standard stream that once fails to write stays failed, and says nothing ever
// after; this one never fails: a line the pipe has no room for is counted and the stream goes
// on. Kept apart from the libraries' lines, so that a library's flood cannot crowd it out.
// Several threads may write at once, as to std::cerr: their pieces are taken in turn.
class OwnLineBuffer : public std::streambuf {
 public:
  // `fd`: the write end of a pipe, non-blocking; not owned.
  explicit OwnLineBuffer(int fd) : fd_(fd) {}
  // The lines that found no room, since the last call.
  std::uint64_t TakeDropped() { return dropped_.exchange(0); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // A line longer than this is sent in pieces rather than kept whole in memory.
  static constexpr std::size_t kPiece = 4096;
  void Send();

  int fd_;
  std::mutex mutex_;
  std::string line_;
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tarnwick::app
