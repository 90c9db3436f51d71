// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/input_timeline.h"

#include <algorithm>

namespace tarnwick {

namespace {

// How fast the lowest shortfall may rise, against the time that passes: a card's clock a
// thousandth slow (a poor one is a few ten-thousandths off) is followed, a lost second is not.
constexpr std::int64_t kFollowPerMillion = 1000;

}  // namespace

std::int64_t InputTimeline::SamplesIn(Time span) const {
  // Whole seconds and the rest apart: nanoseconds times 11025 would leave 64 bits after ten days.
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  const std::int64_t ns = span.count();
  return ns / kNanoseconds * rate_ + ns % kNanoseconds * rate_ / kNanoseconds;
}

std::int64_t InputTimeline::Look(Time now, std::uint64_t arrived) {
  if (!anchored_ || now < lastLook_ || arrived < anchorArrived_) {
    anchored_ = true;
    anchorTime_ = lastLook_ = now;
    anchorArrived_ = arrived;
    accounted_ = base_ = 0;
    short_ = false;
    return 0;
  }
  const std::int64_t come = static_cast<std::int64_t>(arrived - anchorArrived_) + accounted_;
  const std::int64_t shortfall = SamplesIn(now - anchorTime_) - come;
  // The lowest shortfall follows the card's clock only while the input keeps its pace: what
  // goes missing meanwhile is no drift of the card's.
  const Time followed = short_ ? Time{0} : std::min<Time>(now - lastLook_, std::chrono::seconds{1});
  base_ = std::min(base_ + SamplesIn(followed) * kFollowPerMillion / 1'000'000, shortfall);
  lastLook_ = now;

  const std::int64_t missing = shortfall - base_;
  if (missing < SamplesIn(kLeast)) {
    short_ = false;
    return 0;
  }
  if (!short_ || missing < shortLevel_ - SamplesIn(kShrink)) {
    // New, or still shrinking: what is missing may yet come.
    short_ = true;
    shortSince_ = now;
    shortLevel_ = shortLeast_ = missing;
    return 0;
  }
  shortLeast_ = std::min(shortLeast_, missing);
  if (now - shortSince_ < kSettle) return 0;
  short_ = false;
  accounted_ += shortLeast_;
  return shortLeast_;
}

}  // namespace tarnwick
