#include "schedule/date_entry.h"

#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/date_time_format.h"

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
