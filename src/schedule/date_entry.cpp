#include "schedule/date_entry.h"

#include "core/calendar.h"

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

}  // namespace tarnwick
