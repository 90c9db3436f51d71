// SPDX-License-Identifier: GPL-3.0-or-later
// The input against the time that passes: input lost while the station was held up is found and
// measured, input that only came late is not, and neither is a card whose clock runs a little
// off the computer's, nor the jitter of a busy machine.
#include "audio/engines/input_timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Time = InputTimeline::Time;

constexpr int kRate = 11025;
constexpr int kCallback = 2048;  // samples a card's callback brings

// A card's input as the station looks at it after each callback, in simulated time.
class Input {
 public:
  explicit Input(double ppm = 0.0, std::chrono::milliseconds jitter = 0ms)
      : period_(static_cast<std::int64_t>(1e9 * kCallback / kRate / (1.0 + ppm * 1e-6))),
        jitter_(jitter) {
    timeline_.Look(Time{0}, 0);
  }
  // `duration` of the card's input at its pace, looked at after each callback.
  void AtItsPace(std::chrono::seconds duration) {
    const Time until = cardTime_ + duration;
    while (cardTime_ < until) {
      cardTime_ += Time{period_};
      arrived_ += kCallback;
      const std::int64_t late = jitter_.count() > 0 ? random_() % (jitter_.count() * 1'000'000) : 0;
      Look(std::max(lookedAt_, cardTime_ + Time{late}));
    }
  }
  // The station stops for `duration`; the card's input of that time is lost, or (`kept`) kept
  // by a sound server and handed over afterwards `rush` times faster than its pace.
  void HeldUp(std::chrono::seconds duration, std::chrono::seconds kept = 0s, int rush = 20) {
    cardTime_ += duration;
    lookedAt_ = cardTime_;
    std::int64_t backlog = static_cast<std::int64_t>(kept.count()) * kRate;
    const Time spent{period_ / rush};  // for a callback's worth of what was kept
    Time live{0};
    while (backlog > 0) {
      const std::int64_t piece = std::min<std::int64_t>(backlog, kCallback);
      backlog -= piece;
      arrived_ += static_cast<std::uint64_t>(piece);
      // Meanwhile the live input goes on coming.
      cardTime_ += spent;
      for (live += spent; live >= Time{period_}; live -= Time{period_}) arrived_ += kCallback;
      Look(cardTime_);
    }
  }
  const std::vector<std::int64_t>& Gaps() const { return gaps_; }
  const std::vector<Time>& GapsAt() const { return gapsAt_; }
  Time Now() const { return lookedAt_; }

 private:
  void Look(Time at) {
    lookedAt_ = at;
    if (const std::int64_t lost = timeline_.Look(at, arrived_); lost > 0) {
      gaps_.push_back(lost);
      gapsAt_.push_back(at);
    }
  }

  InputTimeline timeline_{kRate};
  std::int64_t period_;
  std::chrono::milliseconds jitter_;
  std::mt19937_64 random_{7};
  Time cardTime_{0};
  Time lookedAt_{0};
  std::uint64_t arrived_ = 0;
  std::vector<std::int64_t> gaps_;
  std::vector<Time> gapsAt_;
};

TEST(InputTimelineTest, AnInputAtItsPaceHasNoGapsWhateverItsClockAndTheMachinesJitter) {
  struct Case {
    const char* what;
    double ppm;
    std::chrono::milliseconds jitter;
    std::chrono::hours hours;
  };
  for (const Case& c : {Case{"a card at its pace, looked at on a busy machine", 0.0, 300ms, 2h},
                        Case{"a card a little slow, for a day", -300.0, 50ms, 24h},
                        Case{"a card a little fast, for a day", 300.0, 50ms, 24h}}) {
    SCOPED_TRACE(c.what);
    Input input(c.ppm, c.jitter);
    input.AtItsPace(c.hours);
    EXPECT_TRUE(input.Gaps().empty())
        << input.Gaps().size() << " gaps, the first " << input.Gaps().front() << " samples";
  }
}

TEST(InputTimelineTest, InputLostWhileHeldUpIsMeasuredOnceItsPaceIsBack) {
  struct Case {
    const char* what;
    std::chrono::seconds held;
    std::chrono::seconds kept;  // by a sound server, handed over afterwards in a rush
    std::chrono::seconds lost;  // 0: none
  };
  for (const Case& c : {
           Case{"a card's input while the station stood still a minute", 60s, 0s, 60s},
           Case{"a sound server kept it all", 60s, 60s, 0s},
           Case{"a sound server kept the first three minutes of five", 300s, 190s, 110s},
           Case{"less than a second is jitter", 1s, 0s, 0s},
           Case{"a day suspended", 86400s, 0s, 86400s},
       }) {
    SCOPED_TRACE(c.what);
    Input input(0.0, 20ms);
    input.AtItsPace(30s);
    input.HeldUp(c.held, c.kept);
    const Time back = input.Now();
    input.AtItsPace(30s);
    if (c.lost == 0s) {
      EXPECT_TRUE(input.Gaps().empty()) << input.Gaps().front() << " samples";
      continue;
    }
    ASSERT_EQ(input.Gaps().size(), 1u) << "said once";
    EXPECT_NEAR(static_cast<double>(input.Gaps()[0]), static_cast<double>(c.lost.count() * kRate),
                0.25 * kRate)
        << "its length, to a quarter of a second";
    EXPECT_GE(input.GapsAt()[0] - back, InputTimeline::kSettle) << "once the input is at its pace";
    EXPECT_LE(input.GapsAt()[0] - back, InputTimeline::kSettle + 1s);
  }
}

TEST(InputTimelineTest, AfterARestartTheTimeTheInputStoodStillIsNoGap) {
  InputTimeline timeline(kRate);
  timeline.Look(Time{0}, 0);
  timeline.Look(Time{1s}, kRate);
  timeline.Restart();  // a transmission: no input for ten minutes
  EXPECT_EQ(timeline.Look(Time{601s}, kRate), 0);
  for (int s = 602; s < 620; ++s) {
    EXPECT_EQ(
        timeline.Look(Time{std::chrono::seconds{s}}, static_cast<std::uint64_t>(s - 600) * kRate),
        0);
  }
}

}  // namespace
}  // namespace tarnwick
