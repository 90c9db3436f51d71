// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "base/pixel_surface.h"
#include "receiver/analysis_pass.h"
#include "state/station_state.h"

namespace tarnwick {

// The receiver without a window or a sound card: a station state set up as the station's
// start-up sets it, the Hell picture, and the same analysis pass, fed one block at a time.
// The command-line tool runs recordings made elsewhere through it. It shows no spectrum strip,
// so the pass paints none: the rows and the Hell picture are the live receiver's.
class OfflineReceiver {
 public:
  // `hellWidth`: columns of the Hell picture (the window's is 521). `sensitivity` (1..100)
  // and `threshold` (0..100) are the positions of the two shading sliders.
  OfflineReceiver(int hellWidth, int sensitivity, int threshold);

  // One captured block through the analysis pass, as the receive poll runs it.
  void Analyse(const AudioBlock& block, AnalysisEvents& events);

  const StationState& State() const { return *state_; }
  const PixelSurface& Hell() const { return hell_; }

 private:
  std::unique_ptr<StationState> state_;  // large tables: kept off the stack
  PixelSurface hell_;
};

// Events that nobody needs: the overload lamp and the recording of a run that only paints.
class IgnoredAnalysisEvents final : public AnalysisEvents {
 public:
  void InputOverload() override {}
  void AppendRecord() override {}
};

}  // namespace tarnwick
