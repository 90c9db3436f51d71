#pragma once

#include "core/clock.h"

namespace tarnwick::testing {

class FakeClock : public Clock {
 public:
  LocalDateTime now{2026, 1, 1, 0, 0, 0};
  LocalDateTime Now() const override { return now; }
};

}  // namespace tarnwick::testing
