// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/pictures/picture_grabber.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "publish/grabs/band_waterfall.h"
#include "publish/grabs/grab_scales.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/deep_hell_display.h"
#include "receiver/receiver.h"

namespace tarnwick {

namespace {

// The Hell display holds 521 columns of 14 blocks: about 45 minutes.
constexpr double kHellSpanSeconds =
    double{Receiver::kHellWidth} * kHellCellHeight * kBlockLength / kSampleRate;
constexpr double kDaySeconds = 86400.0;
// Labels of the time scale at least this far apart.
constexpr int kTimeLabelSpacing = 64;

std::shared_ptr<const std::string> PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::make_shared<const std::string>(bytes.constData(),
                                             static_cast<std::size_t>(bytes.size()));
}

// The waterfall of the columns of `history` heard from `from` to `to`, with its caption.
// The station's own waterfall is shaded by the sliders, as the live strip is; the 24 hours,
// remade whole from a day of periods, `byNoiseFloor`.
QImage BandImage(const StationState& state, const BandHistory& history, double from, double to,
                 const GrabCaptionLines& caption, bool byNoiseFloor = false) {
  const int first = history.FirstAfter(from);
  const int end = std::max(first, history.FirstAfter(to));
  PixelSurface waterfall(end - first, kWaterfallHeight);
  if (byNoiseFloor) {
    PaintBandWaterfallByNoiseFloor(history, first, waterfall);
  } else {
    PaintBandWaterfall(state, history, first, waterfall);
  }
  std::vector<double> times;
  for (int i = first; i < end; ++i) times.push_back(history.TimeAt(i));
  return WaterfallGrabImage(waterfall, caption, WaterfallFrequencyMarks(TuningOf(state)),
                            TimeMarks(times, kTimeLabelSpacing));
}

QImage StackImage(const StationState& state, const WaterfallStack& stack,
                  const GrabCaptionLines& caption) {
  PixelSurface picture(stack.Columns(), kWaterfallHeight);
  picture.FillWhite();
  PaintStackWaterfall(stack, picture);
  std::vector<double> times(static_cast<std::size_t>(stack.Columns()));
  BandHistory::Column mean{};
  for (int x = 0; x < stack.Columns(); ++x) {
    times[static_cast<std::size_t>(x)] =
        stack.MeanAt(x, mean) ? stack.NewestTimeAt(x) : std::numeric_limits<double>::quiet_NaN();
  }
  return WaterfallGrabImage(picture, caption, WaterfallFrequencyMarks(TuningOf(state)),
                            TimeMarks(times, kTimeLabelSpacing));
}

// The finer waterfall of the columns of `fine` heard from `from` to `to`, with its caption.
QImage FineImage(const StationState& state, const StationDescription& who,
                 const FineWaterfall& fine, double from, double to) {
  const LineHistory& history = fine.history;
  const int first = history.FirstAfter(from);
  const int end = std::max(first, history.FirstAfter(to));
  PixelSurface waterfall(end - first, fine.height);
  PaintLineWaterfall(history, first, fine.layout, fine.looks, waterfall);
  std::vector<double> times;
  for (int i = first; i < end; ++i) times.push_back(history.TimeAt(i));
  char what[48];
  std::snprintf(what, sizeof what, "waterfall %.2f Hz", fine.lineHz);
  const Tuning tuning = TuningOf(state);
  return WaterfallGrabImage(waterfall, GrabCaption(state.Callsign, who, tuning, what, from, to),
                            WaterfallFrequencyMarks(tuning, fine.height),
                            TimeMarks(times, kTimeLabelSpacing));
}

}  // namespace

PictureGrabber::PictureGrabber(const PixelSurface& hell, const BandHistory& band,
                               const StationState& state)
    : hell_(hell), band_(band), state_(state) {}

QImage PictureGrabber::PageImage(const PixelSurface& page, std::string_view what,
                                 const std::vector<ScaleMark>& marks, int stripHeight,
                                 double to) const {
  const Tuning dial = TuningOf(state_);
  // Without the columns' times, the display is taken as heard to its left edge.
  double hellFrom = to - kHellSpanSeconds;
  double hellTo = to;
  std::vector<ScaleMark> hellTimes;
  if (hellTimes_ != nullptr) {
    hellTimes = TimeMarks(hellTimes_->Times(), kTimeLabelSpacing);
    // What the columns cover, not the display's width back from the grab: nothing heard yet
    // covers no time at all.
    const std::optional<HellColumnTimes::Span> heard = hellTimes_->Heard();
    hellFrom = heard ? heard->from : to;
    hellTo = heard ? heard->to : to;
  }
  return HellGrabImage(page, GrabCaption(state_.Callsign, who_, dial, what, hellFrom, hellTo),
                       marks, hellTimes_ != nullptr ? &hellTimes : nullptr, stripHeight);
}

QImage PictureGrabber::HellImage(double to) const {
  return PageImage(hell_, "Hell", HellChannelMarks(TuningOf(state_)), kHellChannelHeight, to);
}

QImage PictureGrabber::DeepImage(double to) const {
  // The deep view's page spans the Hell display's columns, block for block; its lines are
  // turned over one by one as the channels are.
  if (deep_ == nullptr) return {};
  return PageImage(*deep_, "deep view", DeepLineMarks(TuningOf(state_)), kDeepCellHeight, to);
}

QImage PictureGrabber::BandImageOf(const GrabPeriod& period) const {
  if (fine_) return FineImage(state_, who_, *fine_, period.start, period.end);
  return BandImage(
      state_, band_, period.start, period.end,
      GrabCaption(state_.Callsign, who_, TuningOf(state_), "waterfall", period.start, period.end));
}

GrabJob PictureGrabber::TakeForPage(const GrabPeriod& soFar) {
  QImage hell = HellImage(soFar.end);
  QImage band = BandImageOf(soFar);
  QImage deep = DeepImage(soFar.end);
  GrabJob job;
  job.when = static_cast<std::time_t>(std::floor(soFar.end));
  job.pageOnly = true;
  job.encode = [hell = std::move(hell), band = std::move(band), deep = std::move(deep)] {
    GrabPictures pictures{{"hell", PngOf(hell)}, {"waterfall", PngOf(band)}};
    if (!deep.isNull()) pictures.push_back({"deep", PngOf(deep)});
    return pictures;
  };
  return job;
}

GrabJob PictureGrabber::Take(const GrabPeriod& period) {
  const double to = period.end;
  const Tuning dial = TuningOf(state_);
  const std::string& call = state_.Callsign;

  QImage hell = HellImage(to);
  QImage band = BandImageOf(period);
  QImage deep = DeepImage(to);
  QImage stack;
  if (stack_ != nullptr) {
    stack_->Add(band_, period);
    const std::string what = "stack of " + std::to_string(stack_->Periods()) +
                             (stack_->Periods() == 1 ? " period" : " periods");
    stack =
        StackImage(state_, *stack_, GrabCaption(call, who_, dial, what, stack_->OldestStart(), to));
  }
  QImage day;
  if (day_ != nullptr) {
    day = BandImage(state_, *day_, to - kDaySeconds, to,
                    GrabCaption(call, who_, dial, "24 hours", to - kDaySeconds, to),
                    /*byNoiseFloor=*/true);
  }
  // The images are this job's alone: nothing else holds a reference that could change them
  // while the worker reads them.
  GrabJob job;
  job.when = static_cast<std::time_t>(std::floor(to));
  job.named = static_cast<std::time_t>(std::floor(period.start));
  job.encode = [hell = std::move(hell), band = std::move(band), deep = std::move(deep),
                stack = std::move(stack), day = std::move(day)] {
    GrabPictures pictures{{"hell", PngOf(hell)}, {"waterfall", PngOf(band)}};
    if (!deep.isNull()) pictures.push_back({"deep", PngOf(deep)});
    if (!stack.isNull()) pictures.push_back({"stack", PngOf(stack), true});
    if (!day.isNull()) pictures.push_back({"24h", PngOf(day), true});
    return pictures;
  };
  return job;
}

}  // namespace tarnwick
