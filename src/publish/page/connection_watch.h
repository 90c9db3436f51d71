// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "publish/page/connection_ledger.h"

namespace tarnwick {

// The page server's ledger of connections, kept from the server's thread, and a thread of its
// own that closes each connection the moment its time is up: a client that sends its request a
// byte at a time is never idle long enough for the server's own timeout, which counts silence
// only.
//
// A connection is closed by shutting its socket down, not by closing the descriptor, which
// stays the server's: the server sees the end and closes it itself. The server says a
// connection is gone (Closed) before it closes the descriptor, and both happen under the same
// lock, so a descriptor is never shut down after the system may have given its number to
// another connection.
class ConnectionWatch {
 public:
  explicit ConnectionWatch(const ConnectionLedger::Limits& limits);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  // Whether a connection from `address` may come in; a connection dropped to make room for it
  // is shut down here.
  bool Admit(const sockaddr* address);
  void Opened(std::uint64_t id, const sockaddr* address, int descriptor);
  void RequestWhole(std::uint64_t id);
  void Answered(std::uint64_t id);
  void Closed(std::uint64_t id);

 private:
  void Run();
  // Wakes the thread when the next deadline comes sooner than it means to wake. Under the lock.
  void Rearm();

  std::mutex mutex_;
  std::condition_variable wake_;
  ConnectionLedger ledger_;
  ConnectionLedger::Time wakeAt_ = ConnectionLedger::Time::max();
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tarnwick
