#include "app/way_out.h"

namespace tarnwick {

void BeginWayOut(ExitDeadline& deadline, ExitSignals& exitSignals, SerialLines& serial,
                 int status) {
  deadline.Start(status, kWayOut);
  exitSignals.Watch(nullptr, kWayOut);
  serial.Close();
  // The port is closed: nothing is left for a forced end to lower.
  deadline.SetLastAct(nullptr);
}

}  // namespace tarnwick
