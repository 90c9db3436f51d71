// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/date_entry.h"

#include <gtest/gtest.h>

#include "base/calendar.h"
#include "base/date_time_format.h"

namespace tarnwick {
namespace {

TEST(ReadEntryNumber, ReadsTheBoxAsTheStationAlwaysHas) {
  struct Case {
    const char* text;
    std::uint16_t value;
  };
  for (Case c : {Case{"16", 16}, Case{"07", 7}, Case{"", 0}, Case{"  9", 9}, Case{"+5", 5},
                 Case{"-1", 65535}, Case{"1a2", 1}, Case{"x12", 0}, Case{"2004", 2004},
                 Case{"200412", 2004}, Case{" -0", 0}}) {
    EXPECT_EQ(ReadEntryNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(IsValidEntry, TakesCalendarDatesAndTimesOfDayOnly) {
  struct Case {
    LocalDateTime entry;
    bool valid;
  };
  for (Case c : {
           Case{{2004, 3, 16, 0, 0, 0}, true},
           Case{{2004, 2, 29, 23, 59, 0}, true},  // leap year
           Case{{2100, 2, 29, 12, 0, 0}, false},  // a century that is not one
           Case{{2000, 2, 29, 12, 0, 0}, true},
           Case{{2026, 13, 1, 12, 0, 0}, false},
           Case{{2026, 1, 0, 12, 0, 0}, false},  // an empty day box
           Case{{2026, 0, 1, 12, 0, 0}, false},  // an empty month box
           Case{{2026, 4, 31, 12, 0, 0}, false},
           Case{{2026, 1, 1, 24, 0, 0}, false},
           Case{{2026, 1, 1, 23, 60, 0}, false},
           Case{{0, 1, 1, 12, 0, 0}, false},  // an empty year box
           Case{{9999, 12, 31, 23, 59, 0}, true},
           Case{{65535, 1, 1, 12, 0, 0}, false},
       }) {
    EXPECT_EQ(IsValidEntry(c.entry), c.valid)
        << c.entry.year << "-" << c.entry.month << "-" << c.entry.day << " " << c.entry.hour << ":"
        << c.entry.minute;
  }
}

TEST(ReadRepeatMinutes, TakesWholeMinutesOrNothing) {
  struct Case {
    const char* text;
    bool read;
    int minutes;
  };
  for (Case c :
       {Case{"", true, 0}, Case{"0", true, 0}, Case{"10", true, 10}, Case{" 15 ", true, 15},
        Case{"9999", true, 9999}, Case{"10m", false, 0}, Case{"-5", false, 0}, Case{"+5", false, 0},
        Case{"1.5", false, 0}, Case{"1 0", false, 0}, Case{"12345", false, 0}}) {
    int minutes = -1;
    EXPECT_EQ(ReadRepeatMinutes(c.text, minutes), c.read) << '"' << c.text << '"';
    if (c.read) {
      EXPECT_EQ(minutes, c.minutes) << '"' << c.text << '"';
    }
  }
}

// Repeats are counted in the time that passes; the cases give their moments as UTC readings.
TEST(NextRepeatAfter, StaysOnTheGridOfTheStartAcrossDaysAndYears) {
  struct Case {
    LocalDateTime start;
    int every;
    LocalDateTime now;
    LocalDateTime next;
  };
  for (Case c : {
           // Not yet begun: the start itself.
           Case{{2026, 6, 20, 22, 1, 0}, 5, {2026, 6, 20, 21, 59, 30}, {2026, 6, 20, 22, 1, 0}},
           // Due now: the one after, never the start again.
           Case{{2026, 6, 20, 22, 1, 0}, 5, {2026, 6, 20, 22, 1, 0}, {2026, 6, 20, 22, 6, 0}},
           Case{{2026, 6, 20, 22, 1, 0}, 5, {2026, 6, 20, 22, 1, 5}, {2026, 6, 20, 22, 6, 0}},
           // Repeats missed (a long break) are not made up: the grid goes on.
           Case{{2026, 6, 20, 22, 1, 0}, 5, {2026, 6, 20, 23, 7, 59}, {2026, 6, 20, 23, 11, 0}},
           Case{{2026, 6, 20, 22, 1, 0}, 5, {2026, 6, 20, 23, 11, 0}, {2026, 6, 20, 23, 16, 0}},
           // Across midnight, the end of a month and a leap day.
           Case{{2026, 12, 31, 23, 50, 0}, 15, {2026, 12, 31, 23, 58, 0}, {2027, 1, 1, 0, 5, 0}},
           Case{{2028, 2, 28, 23, 0, 0}, 90, {2028, 2, 29, 0, 0, 0}, {2028, 2, 29, 0, 30, 0}},
           // A clock set years ahead is counted, not stepped through.
           Case{{2026, 1, 1, 0, 0, 0}, 1, {2036, 1, 1, 0, 0, 30}, {2036, 1, 1, 0, 1, 0}},
       }) {
    EXPECT_EQ(UtcReading(NextRepeatAfter(AsUtc(c.start), c.every, AsUtc(c.now))), c.next)
        << SettingTimeText(c.start) << " every " << c.every << " at " << SettingTimeText(c.now);
  }
}

TEST(SettingTime, IsWrittenForAPersonAndReadBackExactly) {
  EXPECT_EQ(SettingTimeText({2026, 12, 16, 18, 30, 0}), "2026-12-16 18:30");
  EXPECT_EQ(SettingTimeText({987, 1, 2, 3, 4, 0}), "0987-01-02 03:04");
  LocalDateTime read{};
  ASSERT_TRUE(ReadSettingTime("2026-12-16 18:30", read));
  EXPECT_EQ(read, (LocalDateTime{2026, 12, 16, 18, 30, 0}));
  for (const char* bad : {"2026-12-16 18:30:00", "2026-12-16T18:30", "2026-12-16  18:30",
                          "2026-13-16 18:30", "2026-02-30 18:30", "2026-12-16 24:00",
                          "16-12-2026 18:30", "2026-1-16 18:30", " 2026-12-16 18:30", ""}) {
    EXPECT_FALSE(ReadSettingTime(bad, read)) << '"' << bad << '"';
  }
}

TEST(PlainDateTimeFormat, WritesTheTimeAndTheDateInTheCLocale) {
  const PlainDateTimeFormat format;
  struct Case {
    LocalDateTime at;
    const char* time;
    const char* date;
  };
  for (Case c : {Case{{2004, 3, 16, 7, 5, 0}, "07:05", "Tue Mar 16 2004"},
                 Case{{2026, 12, 31, 23, 59, 0}, "23:59", "Thu Dec 31 2026"},
                 Case{{2000, 1, 1, 0, 0, 0}, "00:00", "Sat Jan 01 2000"},
                 Case{{2024, 2, 29, 12, 0, 0}, "12:00", "Thu Feb 29 2024"},
                 Case{{1, 1, 1, 0, 0, 0}, "00:00", "Mon Jan 01 0001"}}) {
    EXPECT_EQ(format.TimeText(c.at), c.time);
    EXPECT_EQ(format.DateText(c.at), c.date);
  }
}

}  // namespace
}  // namespace tarnwick
