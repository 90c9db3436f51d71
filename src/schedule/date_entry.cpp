// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/date_entry.h"

#include <chrono>
#include <cstdio>

#include "base/calendar.h"

namespace tarnwick {

std::uint16_t ReadEntryNumber(std::string_view text) {
  text = text.substr(0, 4);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<std::uint16_t>(negative ? -value : value);
}

LocalDateTime MakeEntry(std::uint16_t day, std::uint16_t month, std::uint16_t year,
                        std::uint16_t hour, std::uint16_t minute) {
  return LocalDateTime{year, month, day, hour, minute, 0};
}

bool IsValidEntry(const LocalDateTime& e) {
  return e.year >= 1 && e.year <= 9999 && e.month >= 1 && e.month <= 12 && e.day >= 1 &&
         e.day <= DaysInMonth(e.year, e.month) && e.hour >= 0 && e.hour <= 23 && e.minute >= 0 &&
         e.minute <= 59 && e.second == 0;
}

bool ReadRepeatMinutes(std::string_view text, int& minutes) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  minutes = value;
  return true;
}

namespace {

using Minutes = std::chrono::time_point<std::chrono::system_clock, std::chrono::minutes>;

// A reading of the wall clock as a count of minutes, the seconds dropped.
Minutes ToMinutes(const LocalDateTime& at) {
  using namespace std::chrono;
  const sys_days day{year{at.year} / at.month / at.day};
  return time_point_cast<minutes>(day) + hours{at.hour} + minutes{at.minute};
}

LocalDateTime FromMinutes(Minutes at, int second) {
  using namespace std::chrono;
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  return LocalDateTime{static_cast<int>(date.year()),
                       static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day())),
                       static_cast<int>(time.hours().count()),
                       static_cast<int>(time.minutes().count()),
                       second};
}

}  // namespace

LocalDateTime AddMinutes(const LocalDateTime& at, std::int64_t minutes) {
  return FromMinutes(ToMinutes(at) + std::chrono::minutes{minutes}, at.second);
}

Moment NextRepeatAfter(Moment start, int every, Moment now) {
  if (every < 1) every = 1;
  if (start > now) return start;
  // Counted, not stepped: a clock set a year ahead must not loop half a million times.
  const std::chrono::minutes step{every};
  return start + ((now - start) / step + 1) * step;
}

std::string SettingTimeText(const LocalDateTime& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.year, at.month, at.day, at.hour,
                at.minute);
  return text;
}

bool ReadSettingTime(std::string_view text, LocalDateTime& at) {
  // YYYY-MM-DD HH:MM
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  const auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const LocalDateTime read{number(0, 4),  number(5, 2),  number(8, 2),
                           number(11, 2), number(14, 2), 0};
  if (!IsValidEntry(read)) return false;
  at = read;
  return true;
}

}  // namespace tarnwick
