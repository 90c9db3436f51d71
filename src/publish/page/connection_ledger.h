// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The page server's connections as its own books keep them: the address each came from, and by
// when its request, or its answer, must be through. It decides who may connect and whom to drop
// for it, and names the connections whose time is up; the server does the closing. It keeps no
// clock and opens no socket: times and descriptors are handed in.
//
// A connection costs the server a place only while its request is still arriving or its answer
// still going out: the page comes from memory, so a client that sends its request whole is
// answered at once. The places are shared out so that no one address can take them all, yet
// one address may take most of them while nobody else wants them: behind a reverse proxy every
// visitor comes from the proxy's own address.
class ConnectionLedger {
 public:
  using Time = std::chrono::steady_clock::time_point;

  struct Limits {
    // Connections held at once.
    unsigned places = 256;
    // Places an address is sure of whoever else is there. Past its share an address may take
    // more only while a quarter of all the places stays free for the others.
    unsigned share = 16;
    // From the opening of a connection, or from the end of the answer before on the same
    // connection, to the last byte of the request's head.
    std::chrono::milliseconds requestTime{10'000};
    // From the request to the last byte of its answer handed to the system.
    std::chrono::milliseconds answerTime{60'000};
  };

  // Whether a connection from an address may come in, and which connection to close so that it
  // can: the oldest of those whose request is still on its way, if one must go.
  struct Admission {
    bool admitted = false;
    int drop = -1;  // a descriptor, -1 for none
  };

  explicit ConnectionLedger(const Limits& limits) : limits_(limits) {}

  // `address` is any text that is the same for the same client address.
  Admission Admit(const std::string& address);
  // A connection admitted and opened: its request is on its way from `now`.
  void Opened(std::uint64_t id, const std::string& address, int descriptor, Time now);
  // Its request's head has arrived; the answer is under way.
  void RequestWhole(std::uint64_t id, Time now);
  // Its answer has gone; the connection is kept for another request, due from `now`.
  void Answered(std::uint64_t id, Time now);
  void Closed(std::uint64_t id);

  // The descriptors of the connections whose time is up at `now`, each named once.
  std::vector<int> TakeOverdue(Time now);
  // When the next connection's time is up; none while no connection is held.
  std::optional<Time> NextDeadline() const;

  // Connections held, those being closed for their time or to make room left aside.
  unsigned Held() const { return held_; }
  unsigned HeldBy(const std::string& address) const;

 private:
  struct Entry {
    std::string address;
    int descriptor = -1;
    bool answering = false;  // else a request is on its way
    bool leaving = false;    // named to be closed; no longer holds a place
    Time since{};            // when the request or the answer began to be awaited
  };

  Time DeadlineOf(const Entry& entry) const;
  // The connection waiting longest for its request, of `address` or of anyone (empty).
  Entry* OldestWaiting(const std::string& address);
  void Leave(Entry& entry);

  Limits limits_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::string, unsigned> heldBy_;
  unsigned held_ = 0;
};

}  // namespace tarnwick
