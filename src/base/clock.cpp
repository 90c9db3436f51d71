// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/clock.h"

#include <ctime>
#include <utility>

namespace tarnwick {

Moment SystemClock::UtcNow() const {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

LocalDateTime SystemClock::LocalAt(Moment at) const {
  const std::time_t seconds = static_cast<std::time_t>(at.time_since_epoch().count());
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return UtcReading(at);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

Moment AsUtc(const LocalDateTime& at) {
  using namespace std::chrono;
  const sys_days day{year{at.year} / at.month / at.day};
  return day + hours{at.hour} + minutes{at.minute} + seconds{at.second};
}

LocalDateTime UtcReading(Moment at) {
  using namespace std::chrono;
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  return LocalDateTime{static_cast<int>(date.year()),
                       static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day())),
                       static_cast<int>(time.hours().count()),
                       static_cast<int>(time.minutes().count()),
                       static_cast<int>(time.seconds().count())};
}

namespace {

// How far the local clock is ahead of UTC at `at`.
std::chrono::seconds OffsetAt(const Clock& clock, Moment at) {
  return AsUtc(clock.LocalAt(at)) - at;
}

}  // namespace

std::optional<Moment> NextMomentReading(const Clock& clock, const LocalDateTime& reading,
                                        Moment after) {
  using namespace std::chrono;
  const Moment asUtc = AsUtc(reading);
  // A zone changes its offset a few times a year at most, so the offsets a day either side are
  // those in force on both sides of any change near this reading.
  const seconds offsetBefore = OffsetAt(clock, asUtc - days{1});
  const seconds offsetAfter = OffsetAt(clock, asUtc + days{1});
  Moment early = asUtc - offsetBefore;
  Moment late = asUtc - offsetAfter;
  if (late < early) std::swap(early, late);

  bool shown = false;
  for (Moment candidate : {early, late}) {
    if (clock.LocalAt(candidate) != reading) continue;
    shown = true;
    if (candidate > after) return candidate;
  }
  if (shown) return std::nullopt;
  if (offsetBefore == offsetAfter) return early > after ? std::optional(early) : std::nullopt;

  // Skipped: the clock jumps over the reading somewhere between the two candidates. The jump is
  // the first moment with the new offset, found to the second.
  const seconds offsetEarly = OffsetAt(clock, early);
  while (late - early > seconds{1}) {
    const Moment middle = early + (late - early) / 2;
    if (OffsetAt(clock, middle) == offsetEarly) {
      early = middle;
    } else {
      late = middle;
    }
  }
  return late > after ? std::optional(late) : std::nullopt;
}

}  // namespace tarnwick
