// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/clock_sync.h"

#include <sys/timex.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

ClockSyncReading KernelClockSync::Read() {
  timex asked{};
  asked.modes = 0;  // read only: nothing of the clock is changed
  const int state = ntp_adjtime(&asked);
  ClockSyncReading reading;
  if (state < 0) {
    reading.error = std::string("ntp_adjtime: ") + std::strerror(errno);
    return reading;
  }
  reading.read = true;
  reading.synchronised = state != TIME_ERROR && (asked.status & STA_UNSYNC) == 0;
  reading.maxErrorSeconds = static_cast<double>(asked.maxerror) * 1e-6;  // microseconds
  return reading;
}

}  // namespace tarnwick
