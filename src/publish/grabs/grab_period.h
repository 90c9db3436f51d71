// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarnwick {

// The grab periods, as the grabbers of the slow-Hell and QRSS community keep them: a period of
// N minutes starts at a multiple of N past the hour, by UTC (10 minutes: :00, :10, :20, ...),
// so that the pictures of stations far apart show the same stretch of time side by side, and a
// beacon that repeats every N minutes stands at the same place in each. A period that does not
// divide the hour (7 minutes) starts again at every hour, the last one of the hour cut short
// there; a period longer than an hour starts at a multiple of N past midnight, UTC, and the
// last of the day ends at midnight.
struct GrabPeriod {
  double start = 0.0;  // seconds since 1970, UTC
  double end = 0.0;
  friend bool operator==(const GrabPeriod&, const GrabPeriod&) = default;
};

// The period of `minutes` that holds the moment `utc`: start <= utc < end.
GrabPeriod GrabPeriodAt(double utc, double minutes);

// When the grabs fall due by the wall clock. The first period is the one the station starts
// in, grabbed when it ends although the station heard only its last part. A clock that is set
// back or forward while the station waits is followed: the grab falls due at the next end of a
// period by the clock as it now stands, and after a long wait (the station held up) only the
// newest period that has ended is grabbed, not each one missed.
class GrabSchedule {
 public:
  GrabSchedule(double minutes, double startUtc);

  struct Step {
    bool grab = false;
    GrabPeriod period;     // with grab: the period that has ended
    double nextUtc = 0.0;  // when to look again
  };
  // What to do at `utc`.
  Step At(double utc);

 private:
  double minutes_;
  double due_;  // the end of the period being waited for
};

}  // namespace tarnwick
