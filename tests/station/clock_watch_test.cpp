// SPDX-License-Identifier: GPL-3.0-or-later
// The system clock's word: what the kernel's reading means for the pictures' stamps and the
// schedule, said once at start-up and again only when it changes, in the station as it runs.
#include "station/clock_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fake_station.h"
#include "station/station.h"

namespace tarnwick {
namespace {

// Checks how a kernel clock reading becomes words for the operator, and when a running station
// says them. The helpers build readings, and a fake source returns whichever one the test has set.
// The first test passes readings straight to WordOf; the second runs a station on the fake source
// and drives it with SuperviseDevices calls, comparing the long reports with the short notes. The
// last runs a station that was given no source.
ClockSyncReading Reading(bool synchronised, double maxError) {
  ClockSyncReading reading;
  reading.read = true;
  reading.synchronised = synchronised;
  reading.maxErrorSeconds = maxError;
  return reading;
}
ClockSyncReading Synchronised(double maxError) {
  return Reading(true, maxError);
}
ClockSyncReading Unsynchronised() {
  return Reading(false, 16.0);
}
// Sets only the error text; the other fields keep their defaults, so this reading is never marked
// as read.
ClockSyncReading NotRead(const char* error) {
  ClockSyncReading reading;
  reading.error = error;
  return reading;
}

// A kernel whose answer the test sets.
struct FakeClockSync final : ClockSyncSource {
  ClockSyncReading reading = Synchronised(0.02);
  // Hands back the reading as it stands at the call, so a test can change it between ticks without
  // rebuilding the station.
  ClockSyncReading Read() override { return reading; }
};

TEST(ClockWatch, TheReadingIsJudgedByTheKernelsMarkAndItsErrorBound) {
  using V = ClockWatch::Verdict;
  // The rows pin both sides of the limit and the order of the tests: a bound of 1.0 s still passes
  // and 2.5 s does not, while a missing kernel mark outweighs a bound as small as 0.1 s.
  const struct {
    const char* name;
    ClockSyncReading reading;
    V verdict;
    const char* note;
  } cases[] = {
      {"synchronised, 20 ms", Synchronised(0.02), V::Synchronised, "Clock synchronised"},
      {"synchronised, just within a second", Synchronised(1.0), V::Synchronised,
       "Clock synchronised"},
      {"synchronised, but 2.5 s out", Synchronised(2.5), V::ErrorTooLarge,
       "Clock may be off by 2.500 s"},
      {"not synchronised", Unsynchronised(), V::NotSynchronised, "Clock not synchronised"},
      {"not synchronised, a small bound left over", Reading(false, 0.1), V::NotSynchronised,
       "Clock not synchronised"},
      {"the kernel not asked", NotRead("ntp_adjtime: Operation not permitted"), V::Unknown,
       "Clock not checked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClockWatch::Word word = ClockWatch::WordOf(c.reading);
    EXPECT_EQ(word.verdict, c.verdict);
    EXPECT_EQ(word.note, c.note);
  }
  EXPECT_EQ(ClockWatch::WordOf(Unsynchronised()).line,
            "The system clock is not synchronised: the pictures' time stamps and the schedule's "
            "times (a beacon's among them) may be wrong. Start a time service "
            "(systemd-timesyncd, chrony) and let it reach a time server");
  EXPECT_EQ(ClockWatch::WordOf(Synchronised(2.5)).line,
            "The system clock may be off by up to 2.500 s: the pictures' time stamps and the "
            "schedule's times (a beacon's among them) may be off by as much");
  // The source's error text is carried word for word after the colon.
  EXPECT_EQ(ClockWatch::WordOf(NotRead("ntp_adjtime: Operation not permitted")).line,
            "Whether the system clock is synchronised cannot be told: ntp_adjtime: Operation not "
            "permitted");
}

// The station started with an unsynchronised clock says so at start-up; a bound that grows
// says nothing more; the clock put right, and lost again, is said each time, within ten
// seconds of supervision.
TEST(ClockWatch, TheStationSaysItAtStartUpAndWhenItChanges) {
  testing::FakeStation s("G4ABC NONE");
  FakeClockSync kernel;
  kernel.reading = Unsynchronised();
  // The old station must go first: a plain assignment would build the new one while the old still
  // held the same devices.
  s.station.reset();
  s.station = std::make_unique<Station>(s.controls,
                                        StationDevices{.capture = s.capture,
                                                       .playback = s.playback,
                                                       .serial = s.serial,
                                                       .clock = s.clock,
                                                       .window = s.window,
                                                       .notes = &s.notes,
                                                       .clockSync = &kernel},
                                        s.folder.Path());
  std::vector<std::string> shown;
  // Registered before Start, so that the start-up word is caught as well.
  s.station->WatchClock([&](const ClockWatch::Word& word) { shown.push_back(word.note); });
  s.Start();
  ASSERT_EQ(s.controls.Reports().size(), 1u);
  EXPECT_TRUE(s.controls.Reports()[0].starts_with("The system clock is not synchronised"));
  EXPECT_EQ(shown, std::vector<std::string>{"Clock not synchronised"});

  // Time here is counted in calls: no clock is advanced, and kCheckTicks calls bring one check.
  const auto supervise = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) s.station->SuperviseDevices();
  };
  // The bound moves from 16.0 to 16.5 but the verdict stays. Whole intervals also leave the count
  // at a boundary, which the one-tick-short step below relies on.
  kernel.reading.maxErrorSeconds = 16.5;
  supervise(3 * ClockWatch::kCheckTicks);
  EXPECT_EQ(s.controls.Reports().size(), 1u) << "the same word, not said again";

  kernel.reading = Synchronised(0.004);
  supervise(ClockWatch::kCheckTicks - 1);
  EXPECT_EQ(s.controls.Reports().size(), 1u) << "not read before its ten seconds";
  supervise(1);
  ASSERT_EQ(s.controls.Reports().size(), 2u);
  EXPECT_EQ(s.controls.Reports()[1],
            "The system clock is synchronised (its error at most 0.004 s)");

  // Over one second, so the verdict changes although the kernel still marks the clock
  // synchronised.
  kernel.reading = Synchronised(1.7);
  supervise(ClockWatch::kCheckTicks);
  kernel.reading = Unsynchronised();
  supervise(ClockWatch::kCheckTicks);
  // Comparing the whole list also proves that the three unchanged checks added no note.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Clock not synchronised", "Clock synchronised",
                                      "Clock may be off by 1.700 s", "Clock not synchronised"}));
  EXPECT_EQ(s.controls.Reports().size(), 4u);
}

TEST(ClockWatch, AStationGivenNoSourceNeitherReadsNorSays) {
  testing::FakeStation s("G4ABC NONE");
  s.Start();
  for (int i = 0; i < 2 * ClockWatch::kCheckTicks; ++i) s.station->SuperviseDevices();
  // Other reports are allowed, so each is searched for the word instead of expecting an empty
  // list.
  for (const std::string& report : s.controls.Reports()) {
    EXPECT_EQ(report.find("clock"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace tarnwick
