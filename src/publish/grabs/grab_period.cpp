// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_period.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;

}  // namespace

GrabPeriod GrabPeriodAt(double utc, double minutes) {
  const double length = minutes * 60.0;
  // The frame the periods start again in: the hour, or the day for a period beyond an hour.
  const double frame = length > kHour ? kDay : kHour;
  const double frameStart = std::floor(utc / frame) * frame;
  const double frameEnd = frameStart + frame;
  double start = frameStart + std::floor((utc - frameStart) / length) * length;
  // A period whose start rounds past the moment (a length that is no whole number of
  // milliseconds) is the one before.
  if (start > utc) start -= length;
  start = std::max(start, frameStart);
  return GrabPeriod{start, std::min(start + length, frameEnd)};
}

GrabSchedule::GrabSchedule(double minutes, double startUtc)
    : minutes_(minutes), due_(GrabPeriodAt(startUtc, minutes).end) {}

GrabSchedule::Step GrabSchedule::At(double utc) {
  const GrabPeriod now = GrabPeriodAt(utc, minutes_);
  if (utc < due_) {
    // A clock set back: the end of the period it now stands in comes first.
    due_ = std::min(due_, now.end);
    return Step{false, {}, due_};
  }
  Step step;
  step.grab = true;
  // The newest period that has ended by now, whichever was waited for.
  step.period = GrabPeriodAt(now.start - 1e-3, minutes_);
  step.period.end = now.start;
  due_ = now.end;
  step.nextUtc = due_;
  return step;
}

}  // namespace tarnwick
