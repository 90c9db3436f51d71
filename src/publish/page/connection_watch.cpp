// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/connection_watch.h"

#include <netinet/in.h>

#include <cstring>
#include <string>

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

// The client's address without its port, the same for every connection from one machine (an
// IPv4 address seen through an IPv6 socket counts as itself).
std::string KeyOf(char family, const void* bytes, std::size_t length) {
  // The family's character keeps the two kinds of address apart. The key holds raw bytes, NULs
  // included, and is never empty, which the ledger's search would take as anyone.
  std::string key(1, family);
  key.append(static_cast<const char*>(bytes), length);
  return key;
}

std::string AddressKey(const sockaddr* address) {
  if (address == nullptr) return "?";
  if (address->sa_family == AF_INET) {
    const auto& v4 = *reinterpret_cast<const sockaddr_in*>(address);
    return KeyOf('4', &v4.sin_addr, sizeof v4.sin_addr);
  }
  if (address->sa_family == AF_INET6) {
    const auto& v6 = *reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      // A mapped address carries its IPv4 part in the last 4 of its 16 bytes.
      return KeyOf('4', reinterpret_cast<const char*>(&v6.sin6_addr) + 12, 4);
    }
    return KeyOf('6', &v6.sin6_addr, sizeof v6.sin6_addr);
  }
  // Clients of any other family share this one key, and so one share of the places.
  return "?";
}

void ShutDown(int descriptor) {
  if (descriptor >= 0) shutdown(descriptor, SHUT_RDWR);
}

}  // namespace

ConnectionWatch::ConnectionWatch(const ConnectionLedger::Limits& limits) : ledger_(limits) {
  thread_ = std::thread([this] { Run(); });
}

ConnectionWatch::~ConnectionWatch() {
  {
    // Set under the lock, so that the notice cannot fall between Run's test of the flag and its
    // wait and be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // Joined with the lock released, as Run must take it again to leave its wait.
  thread_.join();
}

bool ConnectionWatch::Admit(const sockaddr* address) {
  std::lock_guard lock(mutex_);
  const ConnectionLedger::Admission admission = ledger_.Admit(AddressKey(address));
  ShutDown(admission.drop);
  return admission.admitted;
}

void ConnectionWatch::Opened(std::uint64_t id, const sockaddr* address, int descriptor) {
  std::lock_guard lock(mutex_);
  ledger_.Opened(id, AddressKey(address), descriptor, Clock::now());
  Rearm();
}

void ConnectionWatch::RequestWhole(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  ledger_.RequestWhole(id, Clock::now());
}

void ConnectionWatch::Answered(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  ledger_.Answered(id, Clock::now());
  // With 10 s for a request and 60 s for an answer, the thread may be sleeping up to a minute when
  // the new deadline is only 10 s off.
  Rearm();
}

void ConnectionWatch::Closed(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // No wake is needed: taking a deadline away can only make the next one later.
  ledger_.Closed(id);
}

void ConnectionWatch::Rearm() {
  const auto next = ledger_.NextDeadline();
  if (next && *next < wakeAt_) wake_.notify_one();
}

void ConnectionWatch::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The ledger marks these as leaving, so the next turn does not name them again while the
    // server has yet to close them.
    for (int descriptor : ledger_.TakeOverdue(Clock::now())) ShutDown(descriptor);
    // With no connection there is nothing to time: the thread sleeps until one comes.
    const auto next = ledger_.NextDeadline();
    wakeAt_ = next.value_or(ConnectionLedger::Time::max());
    if (next) {
      // The wait gives up the lock. Waking early does no harm, since each turn works out the
      // overdue and the next deadline afresh.
      wake_.wait_until(lock, *next);
    } else {
      wake_.wait(lock);
    }
  }
}

}  // namespace tarnwick
