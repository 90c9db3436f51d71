// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

namespace tarnwick {

// Keeps the received input against the time that passes, to find what never came: a sound
// card's input has 11025 samples a second however the station is doing, so input missing for
// longer than the card's and the station's jitter was lost on the way (the station held up
// while the card's buffer overflowed, a sound server's buffer overflowing behind a station
// stopped for minutes, a machine suspended).
//
// Input that is only late is not lost: a sound server keeps what the station did not take, and
// hands it over in a rush once the station runs again. So a shortfall counts as lost only once
// it has stopped shrinking: when the input has come at its own pace again for a while. The
// shortfall is measured from the lowest it has been lately, which follows a card whose clock
// runs a little slow or fast against the computer's; it is counted in whole samples, and the
// time that passes on a clock that runs on through a suspend.
class InputTimeline {
 public:
  using Time = std::chrono::nanoseconds;

  // A shortfall below this is the jitter of the card, the sound server and the station's own
  // threads, and never said.
  static constexpr std::chrono::milliseconds kLeast{1000};
  // How long the input must keep its pace before a shortfall is taken as lost, and by how much
  // it may shrink meanwhile (input still coming in a rush shrinks it faster than that).
  static constexpr std::chrono::milliseconds kSettle{2000};
  static constexpr std::chrono::milliseconds kShrink{500};

  explicit InputTimeline(int sampleRate) : rate_(sampleRate) {}

  // The input starts, or starts again after a stop: counting begins at the next look.
  void Restart() { anchored_ = false; }
  // A look at `now`, when `arrived` samples in all have come (a count that only grows). Returns
  // the samples of input lost for good, once their loss is settled, and 0 otherwise; those
  // samples are then counted as come.
  std::int64_t Look(Time now, std::uint64_t arrived);

 private:
  std::int64_t SamplesIn(Time span) const;

  int rate_;
  bool anchored_ = false;
  Time anchorTime_{};
  std::uint64_t anchorArrived_ = 0;
  std::int64_t accounted_ = 0;  // samples lost and counted as come since the anchor
  Time lastLook_{};
  std::int64_t base_ = 0;  // the shortfall of the input at its pace: the lowest it has been lately
  // A shortfall beyond the jitter, waiting to be settled.
  bool short_ = false;
  Time shortSince_{};
  std::int64_t shortLevel_ = 0;  // the shortfall when the input's pace was last seen as kept
  std::int64_t shortLeast_ = 0;  // the least it has been since
};

}  // namespace tarnwick
