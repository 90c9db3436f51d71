#pragma once

#include <cstdint>
#include <string_view>

#include "core/clock.h"

namespace tarnwick {

// One box of the date/time panel as a number: its first four characters at most, leading
// blanks and a sign allowed, digits up to the first other character, no digits giving 0. The
// result is kept as a 16-bit unsigned value, so "-1" reads as 65535 and is refused with every
// other number out of range.
std::uint16_t ReadEntryNumber(std::string_view text);

// The five boxes as one local time, on the minute.
LocalDateTime MakeEntry(std::uint16_t day, std::uint16_t month, std::uint16_t year,
                        std::uint16_t hour, std::uint16_t minute);

// A date of the calendar with a four-digit year (1 to 9999) and a time of day in 24-hour form.
// An empty day or month box reads as 0 and is refused here.
bool IsValidEntry(const LocalDateTime& entry);

}  // namespace tarnwick
