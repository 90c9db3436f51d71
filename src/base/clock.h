#pragma once

#include <compare>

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

// Where the station reads the local time; tests set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

// The computer's own clock, in local time.
class SystemClock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace tarnwick
