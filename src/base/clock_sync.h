// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tarnwick {

// What the kernel knows of the system clock: whether a time service (chrony, ntpd,
// systemd-timesyncd) keeps it synchronised, and the bound it puts on the clock's error. The
// kernel grows that bound by half a millisecond every second that no service corrects it, and
// marks the clock unsynchronised once it passes 16 s.
struct ClockSyncReading {
  bool read = false;  // false when the kernel could not be asked: `error` says why
  bool synchronised = false;
  double maxErrorSeconds = 0.0;
  std::string error;
};

// Where the reading comes from: the kernel, or a test's own.
class ClockSyncSource {
 public:
  virtual ~ClockSyncSource() = default;
  virtual ClockSyncReading Read() = 0;
};

// The kernel's reading, through ntp_adjtime(3) asking nothing to change: the clock is
// unsynchronised when the kernel says TIME_ERROR or its status has STA_UNSYNC.
class KernelClockSync final : public ClockSyncSource {
 public:
  ClockSyncReading Read() override;
};

}  // namespace tarnwick
