// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/block_pacer.h"

#include "state/station_state.h"

namespace tarnwick {

bool IsValidPace(double pace) {
  return pace >= kMinPace && pace <= kMaxPace;
}

std::string PaceError(double pace) {
  return "pace " + std::to_string(pace) + " is not a number from 0.001 to 1000000";
}

BlockPacer::BlockPacer(double pace) {
  const double safePace = IsValidPace(pace) ? pace : 1.0;
  const std::chrono::duration<double> seconds(kBlockLength / (kSampleRate * safePace));
  period_ = std::chrono::duration_cast<Clock::duration>(seconds);
}

BlockPacer::Clock::time_point BlockPacer::Due(Clock::time_point now) {
  if (!running_) {
    due_ = now + period_;
    running_ = true;
  }
  return due_;
}

}  // namespace tarnwick
