// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "base/pixel_surface.h"
#include "publish/grabs/band_history.h"
#include "publish/grabs/grab_period.h"
#include "publish/grabs/grab_saver.h"
#include "publish/grabs/grab_scales.h"
#include "publish/grabs/hell_column_times.h"
#include "publish/grabs/line_waterfall.h"
#include "publish/grabs/waterfall_stack.h"
#include "state/station_description.h"
#include "state/station_state.h"

namespace tarnwick {

// Makes the pictures an operator publishes of what the station hears: the Hell display, the
// deep view when there is one, and a waterfall of the Hell channels' band over the grab
// period, each with a caption (the callsign, the locator, the dial when it is known, the
// period in UTC, the receiver and the antenna) and its scales; and, when asked, the stack of
// the last periods' waterfalls and the waterfall of the last 24 hours. A GrabSaver saves them
// under names by the start of the grab period and under the latest names.
//
// Taking them is split in two: the pixels are taken where the station paints them, on the
// window's thread, in a few milliseconds; their encoding as PNG, some tens of milliseconds, is
// the job's own step, for the worker that saves them.
class PictureGrabber {
 public:
  // `hell`, `band` and `state` are the station's; they must outlive the grabber, and so must
  // what the Add calls name.
  PictureGrabber(const PixelSurface& hell, const BandHistory& band, const StationState& state);

  void SetDescription(StationDescription who) { who_ = std::move(who); }
  // When the Hell display's columns were heard: the time scale under its picture.
  void AddHellTimes(const HellColumnTimes& times) { hellTimes_ = &times; }
  // The stack, to which each grab's period is added ("stack", latest name only).
  void AddStack(WaterfallStack& stack) { stack_ = &stack; }
  // The band over the last 24 hours ("24h", latest name only).
  void AddDay(const BandHistory& day) { day_ = &day; }
  // The deep view's page, a third picture ("deep") beside the Hell display.
  void AddDeep(const PixelSurface& deep) { deep_ = &deep; }
  // The period's waterfall painted from the finer history `waterfall` names instead of the
  // station's own; the stack and the 24 hours stay the station's own.
  void UseFineWaterfall(FineWaterfall waterfall) { fine_.emplace(waterfall); }

  // The pictures of the grab period `period`, ended now (a grab at the way out ends its period
  // early), as they stand; the job's encode step owns copies of them and may run on any thread.
  GrabJob Take(const GrabPeriod& period);
  // The Hell display and the waterfall of the period under way, `soFar` ending now, for the
  // page alone: the job is not saved, and the stack does not take the period.
  GrabJob TakeForPage(const GrabPeriod& soFar);

 private:
  // A page of the Hell display's columns (the display, or the deep view's) with its caption,
  // `marks` beside it and the columns' time scale under it, its strips of `stripHeight` rows
  // turned over.
  QImage PageImage(const PixelSurface& page, std::string_view what,
                   const std::vector<ScaleMark>& marks, int stripHeight, double to) const;
  QImage HellImage(double to) const;
  // Null without the deep view.
  QImage DeepImage(double to) const;
  // The period's waterfall: the finer one when there is one.
  QImage BandImageOf(const GrabPeriod& period) const;

  const PixelSurface& hell_;
  const BandHistory& band_;
  const PixelSurface* deep_ = nullptr;
  std::optional<FineWaterfall> fine_;
  const StationState& state_;
  StationDescription who_;
  const HellColumnTimes* hellTimes_ = nullptr;
  WaterfallStack* stack_ = nullptr;
  const BandHistory* day_ = nullptr;
};

}  // namespace tarnwick
