// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <compare>
#include <optional>

namespace tarnwick {

// A local date and time to the second.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend constexpr auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

// A moment: seconds of UTC since 1970, which run on evenly through a change of summer time
// and are the same everywhere.
using Moment = std::chrono::sys_seconds;

// Where the station reads the time; tests set it. The local clock is the one the operator
// reads and enters times by; the moments are what the time that passes is counted in.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Moment UtcNow() const = 0;
  // What the local clock reads, or read, at `at`.
  virtual LocalDateTime LocalAt(Moment at) const = 0;

  LocalDateTime Now() const { return LocalAt(UtcNow()); }
};

// The computer's own clock, in its local time zone (TZ).
class SystemClock final : public Clock {
 public:
  Moment UtcNow() const override;
  LocalDateTime LocalAt(Moment at) const override;
};

// A date and time of the proleptic Gregorian calendar counted as if it were UTC, and back:
// plain calendar arithmetic with no zone in it. Valid dates only (years 1 to 9999).
Moment AsUtc(const LocalDateTime& at);
LocalDateTime UtcReading(Moment at);

// The first moment later than `after` at which `clock` reads `reading`. A reading the clock
// shows twice (the hour repeated when summer time ends) is found at its first showing later
// than `after`; one it never shows (the hour skipped when summer time begins) is taken to be
// the moment the clock jumps over it. Nothing when the clock shows it no more after `after`.
std::optional<Moment> NextMomentReading(const Clock& clock, const LocalDateTime& reading,
                                        Moment after);

}  // namespace tarnwick
