// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

namespace tarnwick {

// The pace of a WAV stand-in for the sound card, in times real time: 1 plays a block in the
// 0.37 s the card would take, 8 in an eighth of that. Outside these bounds a block's period
// could not be held on the clock.
inline constexpr double kMinPace = 0.001;
inline constexpr double kMaxPace = 1000000.0;

// True for a pace within the bounds (NaN is not).
bool IsValidPace(double pace);
// The sentence that refuses a pace out of bounds.
std::string PaceError(double pace);

// When the next block of a WAV stand-in is due. Started afresh after every stop, so a pause
// never turns into a burst of blocks when it ends.
class BlockPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `pace` within the bounds above.
  explicit BlockPacer(double pace);

  // Forget the timeline: the next block is due one period from now.
  void Stop() { running_ = false; }
  // The time the next block is due, starting the timeline at `now` when stopped.
  Clock::time_point Due(Clock::time_point now);
  // One block delivered.
  void Advance() { due_ += period_; }

 private:
  Clock::duration period_;
  Clock::time_point due_{};
  bool running_ = false;
};

}  // namespace tarnwick
