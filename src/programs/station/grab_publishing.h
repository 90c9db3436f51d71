// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "programs/station/grab_rounds.h"
#include "programs/station/grab_sends.h"
#include "publish/grabs/band_history.h"
#include "publish/grabs/grab_period.h"
#include "publish/grabs/hell_column_times.h"
#include "publish/grabs/line_history.h"
#include "publish/grabs/waterfall_stack.h"
#include "publish/pictures/picture_grabber.h"
#include "receiver/deep_hell_display.h"
#include "receiver/qrss_view.h"

namespace tarnwick::app {

// The station's grabs as a whole, on the window's thread: what they are painted from (the band
// over the period and over 24 hours, when each Hell column was heard, the stack), the timer
// that grabs at the end of each period by the clock, the rounds to the disk and the page, and
// what goes out after each.
class GrabPublishing {
 public:
  struct Setup {
    GrabSaver saver;
    double minutes = 10.0;
    StationDescription who;
    int stackPeriods = 6;
    GrabSends::Setup sends;  // nothing sent without a folder
  };
  // Seconds since 1970, UTC, by the wall clock.
  using UtcNow = std::function<double()>;

  // `hell`, `state`, `windowThread` and `page` (none without the page) must outlive this.
  GrabPublishing(Setup setup, const PixelSurface& hell, const StationState& state,
                 WindowThread& windowThread, PagePublisher* page, GrabRounds::Say say,
                 UtcNow utcNow);

  // Each block the station hears, before its Hell pixel is painted (`hellRow` the row it goes
  // to).
  void Heard(const SpectrumRowArray& rows, int hellRow);
  // The deep view's page as a third picture, and the period's waterfall painted from its lines
  // (0.67 Hz apart), or with `qrss` from the QRSS view's (0.17 Hz), instead of the station's
  // own. `deep` must outlive this.
  void AddDeep(const DeepHellDisplay& deep, bool qrss);
  // Each captured block, after the deep view's turn: the finer waterfall's lines.
  void HeardBlock(const AudioBlock& block);
  // Arms the grabs: the first at the end of the period the station starts in.
  void Start();
  // Once the station has started (its Hell display white, its callsign read): the page's first
  // pictures, of the period so far.
  void StationStarted();
  void AtExit(ExitDeadline& deadline);

 private:
  void Tick();

  double minutes_;
  UtcNow utcNow_;
  BandHistory band_;
  BandHistory day_;
  HellColumnTimes hellTimes_;
  WaterfallStack stack_;
  PictureGrabber grabber_;
  const DeepHellDisplay* deep_ = nullptr;
  std::unique_ptr<QrssView> qrss_;
  std::unique_ptr<LineHistory> lines_;
  GrabRounds rounds_;
  std::unique_ptr<GrabSends> sends_;
  GrabSchedule schedule_;
  QTimer timer_;
};

}  // namespace tarnwick::app
