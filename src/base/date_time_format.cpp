// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/date_time_format.h"

#include <cstdio>
#include <string_view>

#include "base/calendar.h"

namespace tarnwick {

namespace {
constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::string PlainDateTimeFormat::TimeText(const LocalDateTime& t) const {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  return text;
}

std::string PlainDateTimeFormat::DateText(const LocalDateTime& t) const {
  char digits[16];
  std::snprintf(digits, sizeof digits, " %02d %04d", t.day, t.year);
  std::string text(kDayNames[DayOfWeek(t.year, t.month, t.day)]);
  text += ' ';
  text += kMonthNames[t.month - 1];
  text += digits;
  return text;
}

}  // namespace tarnwick
