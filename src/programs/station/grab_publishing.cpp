// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/grab_publishing.h"

#include <algorithm>
#include <cmath>

#include "receiver/receiver.h"

namespace tarnwick::app {

namespace {
// The timer runs by the monotonic clock and the grabs by the wall clock: it looks again at
// least this often, so that a clock set meanwhile moves the grab with it.
constexpr double kLookAgainSeconds = 60.0;
}  // namespace

GrabPublishing::GrabPublishing(Setup setup, const PixelSurface& hell, const StationState& state,
                               WindowThread& windowThread, PagePublisher* page, GrabRounds::Say say,
                               UtcNow utcNow)
    : minutes_(setup.minutes),
      utcNow_(std::move(utcNow)),
      band_(BandHistory::ForPeriod(setup.minutes)),
      day_(BandHistory::ForPeriod(24 * 60.0)),
      hellTimes_(Receiver::kHellWidth),
      stack_(setup.stackPeriods, setup.minutes),
      grabber_(hell, band_, state),
      rounds_(grabber_, std::move(setup.saver), windowThread, page, say),
      schedule_(setup.minutes, utcNow_()) {
  grabber_.SetDescription(setup.who);
  grabber_.AddHellTimes(hellTimes_);
  grabber_.AddStack(stack_);
  grabber_.AddDay(day_);
  if (setup.sends.upload || !setup.sends.command.empty()) {
    sends_ = std::make_unique<GrabSends>(std::move(setup.sends), windowThread, say);
    rounds_.SetAfter([this](const GrabNews& over, const GrabPictures& pictures) {
      sends_->After(over, pictures);
    });
  }
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void GrabPublishing::Heard(const SpectrumRowArray& rows, int hellRow) {
  const double now = utcNow_();
  band_.Add(rows, now);
  day_.Add(rows, now);
  hellTimes_.Add(now, hellRow);
}

void GrabPublishing::AddDeep(const DeepHellDisplay& deep, bool qrss) {
  deep_ = &deep;
  if (qrss) qrss_ = std::make_unique<QrssView>();
  lines_ = std::make_unique<LineHistory>(
      LineHistory::ForPeriod(qrss_ ? kQrssLineCount : kDeepLineCount, minutes_));
  grabber_.AddDeep(deep.Page());
  grabber_.UseFineWaterfall(qrss_ ? QrssViewWaterfall(*lines_) : DeepViewWaterfall(*lines_));
}

void GrabPublishing::HeardBlock(const AudioBlock& block) {
  if (!lines_) return;
  if (qrss_) {
    lines_->Add(qrss_->Analyse(block), utcNow_());
  } else {
    lines_->Add(deep_->View().Lines(), utcNow_());
  }
}

void GrabPublishing::Start() {
  Tick();
}

void GrabPublishing::StationStarted() {
  const double now = utcNow_();
  rounds_.ShowOnPage(GrabPeriod{GrabPeriodAt(now, minutes_).start, now});
}

void GrabPublishing::Tick() {
  const double now = utcNow_();
  const GrabSchedule::Step step = schedule_.At(now);
  if (step.grab) rounds_.Grab(step.period);
  const double wait = std::clamp(step.nextUtc - now, 0.0, kLookAgainSeconds);
  timer_.start(static_cast<int>(std::ceil(wait * 1000.0)));
}

void GrabPublishing::AtExit(ExitDeadline& deadline) {
  timer_.stop();
  // What goes out is stopped first, so that a transfer or a command ends while the last grab is
  // saved rather than after it.
  if (sends_) sends_->AtExit();
  const double now = utcNow_();
  rounds_.AtExit(deadline, GrabPeriod{GrabPeriodAt(now, minutes_).start, now});
}

}  // namespace tarnwick::app
