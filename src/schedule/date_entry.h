// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"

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

// The repeat box of the beacon text panel: whole minutes, blanks around them allowed; empty or
// 0 for a beacon sent once. False for anything else ("10m", "-5", "1.5").
bool ReadRepeatMinutes(std::string_view text, int& minutes);

// Calendar arithmetic on entered times: the readings of a clock, minute by minute across days
// and years, with no change of summer time in between.
LocalDateTime AddMinutes(const LocalDateTime& at, std::int64_t minutes);
// The first of start, start + every, start + 2 × every, ... that is later than `now`; `every`
// is in minutes, at least 1.
Moment NextRepeatAfter(Moment start, int every, Moment now);

// A set time as the settings file keeps it, for a person to read and edit: "2026-12-16 18:30".
std::string SettingTimeText(const LocalDateTime& at);
// Reads that form back (exactly; a valid entry only). False for anything else.
bool ReadSettingTime(std::string_view text, LocalDateTime& at);

}  // namespace tarnwick
