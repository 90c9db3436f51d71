// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/connection_ledger.h"

namespace tarnwick {

ConnectionLedger::Admission ConnectionLedger::Admit(const std::string& address) {
  const unsigned mine = HeldBy(address);
  const unsigned keptForOthers = limits_.places / 4;
  if (held_ < limits_.places && (mine < limits_.share || held_ + keptForOthers < limits_.places)) {
    return {true, -1};
  }
  // No place for it: a connection still waiting for its request gives its place up, the one
  // that has waited longest, of this same address when it already holds its share (a crowd of
  // slow requests makes room for its own newcomers, not at the others' cost), else of anyone.
  // A request sent whole arrives within a round trip, so the one dropped is one that dawdles.
  Entry* oldest = OldestWaiting(mine >= limits_.share ? address : std::string());
  if (oldest == nullptr) return {};
  Leave(*oldest);
  return {true, oldest->descriptor};
}

void ConnectionLedger::Opened(std::uint64_t id, const std::string& address, int descriptor,
                              Time now) {
  Entry& entry = entries_[id];
  entry = Entry{address, descriptor, false, false, now};
  ++held_;
  ++heldBy_[address];
}

void ConnectionLedger::RequestWhole(std::uint64_t id, Time now) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.leaving) return;
  found->second.answering = true;
  found->second.since = now;
}

void ConnectionLedger::Answered(std::uint64_t id, Time now) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.leaving) return;
  found->second.answering = false;
  found->second.since = now;
}

void ConnectionLedger::Closed(std::uint64_t id) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Leave(found->second);
  entries_.erase(found);
}

std::vector<int> ConnectionLedger::TakeOverdue(Time now) {
  std::vector<int> overdue;
  for (auto& [id, entry] : entries_) {
    if (entry.leaving || DeadlineOf(entry) > now) continue;
    Leave(entry);
    overdue.push_back(entry.descriptor);
  }
  return overdue;
}

std::optional<ConnectionLedger::Time> ConnectionLedger::NextDeadline() const {
  std::optional<Time> next;
  for (const auto& [id, entry] : entries_) {
    if (entry.leaving) continue;
    const Time deadline = DeadlineOf(entry);
    if (!next || deadline < *next) next = deadline;
  }
  return next;
}

unsigned ConnectionLedger::HeldBy(const std::string& address) const {
  const auto found = heldBy_.find(address);
  return found == heldBy_.end() ? 0 : found->second;
}

ConnectionLedger::Time ConnectionLedger::DeadlineOf(const Entry& entry) const {
  return entry.since + (entry.answering ? limits_.answerTime : limits_.requestTime);
}

ConnectionLedger::Entry* ConnectionLedger::OldestWaiting(const std::string& address) {
  Entry* oldest = nullptr;
  for (auto& [id, entry] : entries_) {
    if (entry.leaving || entry.answering) continue;
    if (!address.empty() && entry.address != address) continue;
    if (oldest == nullptr || entry.since < oldest->since) oldest = &entry;
  }
  return oldest;
}

void ConnectionLedger::Leave(Entry& entry) {
  if (entry.leaving) return;
  entry.leaving = true;
  --held_;
  const auto found = heldBy_.find(entry.address);
  if (found != heldBy_.end() && --found->second == 0) heldBy_.erase(found);
}

}  // namespace tarnwick
