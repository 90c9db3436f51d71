// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/clock.h"

namespace tarnwick {

// How the station writes a set date and time for the operator: the one place where the
// user's locale comes in. The window formats with the platform's locale; without a window the
// plain form below serves. Both take only valid dates (year 1 to 9999) and give 8-bit text,
// one byte a Latin-1 character, as every text of the station.
class DateTimeFormat {
 public:
  virtual ~DateTimeFormat() = default;
  // The time as hours and minutes in 24-hour form, "07:05".
  virtual std::string TimeText(const LocalDateTime& t) const = 0;
  // Abbreviated day name, abbreviated month name, two-digit day, four-digit year:
  // "Tue Mar 16 2004".
  virtual std::string DateText(const LocalDateTime& t) const = 0;
};

// The "C" locale: English names, ASCII digits.
class PlainDateTimeFormat final : public DateTimeFormat {
 public:
  std::string TimeText(const LocalDateTime& t) const override;
  std::string DateText(const LocalDateTime& t) const override;
};

}  // namespace tarnwick
