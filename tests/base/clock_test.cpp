// SPDX-License-Identifier: GPL-3.0-or-later
// The moments the local clock's readings stand for, on the computer's own clock with TZ set to
// Europe/London (Debian's tzdata) and on the fake clock's model of London, which the schedule's
// tests use: both must give the same moments, so the fake cannot drift from the real zone.
#include "base/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "fakes/fake_clock.h"

namespace tarnwick {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

class LondonClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/London", 1);
    tzset();
    london_.zone = testing::LondonIn2026();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  SystemClock system_;
  testing::FakeClock london_;

 private:
  std::optional<std::string> saved_;
};

TEST_F(LondonClockTest, TheRealZoneIsThere) {
  // Without the zone's file glibc falls back to UTC, and every case below would mean nothing.
  EXPECT_EQ(system_.LocalAt(AsUtc({2026, 7, 1, 12, 0, 0})), (LocalDateTime{2026, 7, 1, 13, 0, 0}))
      << "no Europe/London in /usr/share/zoneinfo (Debian: tzdata)";
}

TEST_F(LondonClockTest, EachReadingIsTheMomentTheClockShowsItNext) {
  struct Case {
    const char* what;
    LocalDateTime reading;
    LocalDateTime after;                  // as UTC
    std::optional<LocalDateTime> moment;  // as UTC
  };
  const Case cases[] = {
      {"winter",
       {2026, 1, 10, 18, 30, 0},
       {2026, 1, 1, 0, 0, 0},
       LocalDateTime{2026, 1, 10, 18, 30, 0}},
      {"summer",
       {2026, 7, 10, 18, 30, 0},
       {2026, 1, 1, 0, 0, 0},
       LocalDateTime{2026, 7, 10, 17, 30, 0}},
      {"gone by", {2026, 7, 10, 18, 30, 0}, {2026, 7, 10, 17, 30, 0}, std::nullopt},
      {"skipped: the jump over it",
       {2026, 3, 29, 1, 30, 0},
       {2026, 1, 1, 0, 0, 0},
       LocalDateTime{2026, 3, 29, 1, 0, 0}},
      {"skipped, after the jump", {2026, 3, 29, 1, 30, 0}, {2026, 3, 29, 1, 0, 0}, std::nullopt},
      {"the first of two showings",
       {2026, 10, 25, 1, 30, 0},
       {2026, 10, 24, 23, 50, 0},
       LocalDateTime{2026, 10, 25, 0, 30, 0}},
      {"the second, once the first has gone by",
       {2026, 10, 25, 1, 30, 0},
       {2026, 10, 25, 0, 30, 0},
       LocalDateTime{2026, 10, 25, 1, 30, 0}},
      {"both gone by", {2026, 10, 25, 1, 30, 0}, {2026, 10, 25, 1, 30, 0}, std::nullopt},
      {"the first minute of the hour shown twice",
       {2026, 10, 25, 1, 0, 0},
       {2026, 10, 25, 0, 0, 0},
       LocalDateTime{2026, 10, 25, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Moment> expected =
        c.moment ? std::optional(AsUtc(*c.moment)) : std::nullopt;
    EXPECT_EQ(NextMomentReading(system_, c.reading, AsUtc(c.after)), expected) << "system clock";
    EXPECT_EQ(NextMomentReading(london_, c.reading, AsUtc(c.after)), expected) << "fake clock";
  }
}

TEST_F(LondonClockTest, TheFakeReadsAsTheRealAroundBothChanges) {
  for (const LocalDateTime& change :
       {LocalDateTime{2026, 3, 29, 1, 0, 0}, LocalDateTime{2026, 10, 25, 1, 0, 0}}) {
    for (auto at = AsUtc(change) - hours{2}; at < AsUtc(change) + hours{2}; at += minutes{7}) {
      EXPECT_EQ(london_.LocalAt(at), system_.LocalAt(at)) << at.time_since_epoch().count();
    }
  }
}

}  // namespace
}  // namespace tarnwick
