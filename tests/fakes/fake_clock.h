// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <utility>
#include <vector>

#include "base/clock.h"

namespace tarnwick::testing {

// The local time's offsets from UTC: `offset` seconds east, changed to each later offset at its
// moment. With no changes the local time is UTC.
struct FakeZone {
  std::chrono::seconds offset{0};
  std::vector<std::pair<Moment, std::chrono::seconds>> changes;  // earliest first

  std::chrono::seconds OffsetAt(Moment at) const {
    std::chrono::seconds in = offset;
    for (const auto& [from, to] : changes) {
      if (at >= from) in = to;
    }
    return in;
  }
};

// London in 2026: GMT, summer time (BST, an hour ahead) from 01:00 UTC on 29 March, when the
// clock goes from 01:00 to 02:00, until 01:00 UTC on 25 October, when it goes from 02:00 back
// to 01:00 and shows the hour from 01:00 to 02:00 twice.
inline FakeZone LondonIn2026() {
  using std::chrono::hours;
  return FakeZone{
      hours{0},
      {{AsUtc({2026, 3, 29, 1, 0, 0}), hours{1}}, {AsUtc({2026, 10, 25, 1, 0, 0}), hours{0}}}};
}

class FakeClock : public Clock {
 public:
  // What the clock reads. Set, it sets the clock to the first moment at which it reads so; a
  // reading of the hour shown twice is reached at its second showing by SetUtc or Advance.
  LocalDateTime now{2026, 1, 1, 0, 0, 0};
  FakeZone zone;

  Moment UtcNow() const override {
    if (now == movedTo_) return moment_;
    return NextMomentReading(*this, now, Moment::min() + std::chrono::days{2}).value_or(moment_);
  }
  LocalDateTime LocalAt(Moment at) const override { return UtcReading(at + zone.OffsetAt(at)); }

  void SetUtc(Moment at) {
    moment_ = at;
    now = movedTo_ = LocalAt(at);
  }
  // Moves the clock on by `seconds` of time passing: across minutes, days and years, and
  // through a change of the zone's offset as a real clock goes through it.
  void Advance(int seconds) { SetUtc(UtcNow() + std::chrono::seconds{seconds}); }

 private:
  // The moment last moved to, while `now` still reads what it read then.
  Moment moment_{};
  LocalDateTime movedTo_{};
};

}  // namespace tarnwick::testing
