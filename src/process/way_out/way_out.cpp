// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/way_out/way_out.h"

namespace tarnwick {

void BeginWayOut(ExitDeadline& deadline, ExitSignals& exitSignals, SerialLines& serial,
                 int status) {
  deadline.Start(status, kWayOut);
  exitSignals.Watch(nullptr, kWayOut);
  // A rig that may still be keyed is waited for, and asked again on a connection of its own if
  // need be, apart from the bound of the rest; a serial port's lines go down at once.
  deadline.Hold(kUnkeyAtExit);
  serial.CloseForExit();
  deadline.Release();
  // The port is closed: nothing is left for a forced end to lower.
  deadline.SetLastAct(nullptr);
}

}  // namespace tarnwick
