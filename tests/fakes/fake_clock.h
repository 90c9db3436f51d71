#pragma once

#include <chrono>

#include "base/clock.h"

namespace tarnwick::testing {

class FakeClock : public Clock {
 public:
  LocalDateTime now{2026, 1, 1, 0, 0, 0};
  LocalDateTime Now() const override { return now; }

  // Moves the wall clock on by `seconds`, across minutes, days and years (no clock change:
  // a test that wants one sets `now`).
  void Advance(int seconds) {
    using namespace std::chrono;
    const sys_seconds at = sys_days{year{now.year} / now.month / now.day} + hours{now.hour} +
                           minutes{now.minute} + std::chrono::seconds{now.second + seconds};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    now = LocalDateTime{static_cast<int>(date.year()),
                        static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())),
                        static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(time.seconds().count())};
  }
};

}  // namespace tarnwick::testing
