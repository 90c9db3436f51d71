// SPDX-License-Identifier: GPL-3.0-or-later
// The grab periods by the clock, as the community's grabbers keep them, and when each falls due
// while the wall clock runs, stops and is set.
#include "publish/grabs/grab_period.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace tarnwick {
namespace {

// Seconds since 1970 of a UTC time "2026-12-15 20:21:09".
double Utc(int year, int month, int day, int hour, int minute, double second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return static_cast<double>(timegm(&tm)) + second;
}

TEST(GrabPeriod, StartsAtAMultipleOfItsLengthPastTheHourOrTheDay) {
  struct Case {
    double minutes;
    double at;
    double start;
    double end;
    const char* why;
  };
  const Case cases[] = {
      {10, Utc(2026, 12, 15, 20, 21, 9), Utc(2026, 12, 15, 20, 20, 0), Utc(2026, 12, 15, 20, 30, 0),
       "ten minutes: :20 to :30"},
      {10, Utc(2026, 12, 15, 20, 20, 0), Utc(2026, 12, 15, 20, 20, 0), Utc(2026, 12, 15, 20, 30, 0),
       "a period holds its start"},
      {10, Utc(2026, 12, 15, 20, 29, 59.999), Utc(2026, 12, 15, 20, 20, 0),
       Utc(2026, 12, 15, 20, 30, 0), "and not its end"},
      {15, Utc(2026, 12, 15, 23, 59, 0), Utc(2026, 12, 15, 23, 45, 0), Utc(2026, 12, 16, 0, 0, 0),
       "the last of the day"},
      {7, Utc(2026, 12, 15, 20, 57, 30), Utc(2026, 12, 15, 20, 56, 0), Utc(2026, 12, 15, 21, 0, 0),
       "seven minutes start again at the hour: the last cut short"},
      {7, Utc(2026, 12, 15, 21, 1, 0), Utc(2026, 12, 15, 21, 0, 0), Utc(2026, 12, 15, 21, 7, 0),
       "and the hour's first is whole"},
      {120, Utc(2026, 12, 15, 13, 30, 0), Utc(2026, 12, 15, 12, 0, 0), Utc(2026, 12, 15, 14, 0, 0),
       "two hours past midnight"},
      {90, Utc(2026, 12, 15, 23, 50, 0), Utc(2026, 12, 15, 22, 30, 0), Utc(2026, 12, 16, 0, 0, 0),
       "ninety minutes: the day's last ends at midnight"},
      {0.05, Utc(2026, 12, 15, 20, 21, 10), Utc(2026, 12, 15, 20, 21, 9),
       Utc(2026, 12, 15, 20, 21, 12), "three seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const GrabPeriod period = GrabPeriodAt(c.at, c.minutes);
    EXPECT_EQ(period.start, c.start);
    EXPECT_EQ(period.end, c.end);
  }
}

TEST(GrabSchedule, GrabsThePeriodItStartedInThenEachPeriodAtItsEnd) {
  const double started = Utc(2026, 12, 15, 20, 23, 41);
  GrabSchedule schedule(10, started);
  GrabSchedule::Step step = schedule.At(started);
  EXPECT_FALSE(step.grab);
  EXPECT_EQ(step.nextUtc, Utc(2026, 12, 15, 20, 30, 0)) << "the first, partial period's end";
  // Woken a little early (a coarse timer): nothing yet.
  step = schedule.At(Utc(2026, 12, 15, 20, 29, 59.98));
  EXPECT_FALSE(step.grab);
  EXPECT_EQ(step.nextUtc, Utc(2026, 12, 15, 20, 30, 0));
  step = schedule.At(Utc(2026, 12, 15, 20, 30, 0.004));
  ASSERT_TRUE(step.grab);
  EXPECT_EQ(step.period, (GrabPeriod{Utc(2026, 12, 15, 20, 20, 0), Utc(2026, 12, 15, 20, 30, 0)}));
  EXPECT_EQ(step.nextUtc, Utc(2026, 12, 15, 20, 40, 0));
  step = schedule.At(Utc(2026, 12, 15, 20, 40, 0.2));
  ASSERT_TRUE(step.grab);
  EXPECT_EQ(step.period.start, Utc(2026, 12, 15, 20, 30, 0));
}

TEST(GrabSchedule, FollowsTheClockWhenItIsSetOrTheStationHeldUp) {
  GrabSchedule schedule(10, Utc(2026, 12, 15, 20, 23, 41));
  // Held up (SIGSTOP) for 35 minutes: the newest period that has ended, once.
  GrabSchedule::Step step = schedule.At(Utc(2026, 12, 15, 21, 5, 0));
  ASSERT_TRUE(step.grab);
  EXPECT_EQ(step.period, (GrabPeriod{Utc(2026, 12, 15, 20, 50, 0), Utc(2026, 12, 15, 21, 0, 0)}));
  EXPECT_EQ(step.nextUtc, Utc(2026, 12, 15, 21, 10, 0));
  // The clock set back by two hours: the next grab at the end of the period it now stands in,
  // not two hours later.
  step = schedule.At(Utc(2026, 12, 15, 19, 6, 0));
  EXPECT_FALSE(step.grab);
  EXPECT_EQ(step.nextUtc, Utc(2026, 12, 15, 19, 10, 0));
  step = schedule.At(Utc(2026, 12, 15, 19, 10, 0));
  ASSERT_TRUE(step.grab);
  EXPECT_EQ(step.period.start, Utc(2026, 12, 15, 19, 0, 0));
  // Set forward by a day: the period just ended there.
  step = schedule.At(Utc(2026, 12, 16, 19, 14, 0));
  ASSERT_TRUE(step.grab);
  EXPECT_EQ(step.period.start, Utc(2026, 12, 16, 19, 0, 0));
}

}  // namespace
}  // namespace tarnwick
