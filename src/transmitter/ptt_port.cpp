#include "transmitter/ptt_port.h"

namespace tarnwick {

PttPort::PttPort(StationState& state, Controls& controls, SerialLines& lines)
    : state_(state), controls_(controls), lines_(lines) {}

// Placeholder bodies: the serial lines are built with the transmitter.
void PttPort::OpenPttPort() {}
void PttPort::ReopenPttPort() {}
void PttPort::SetPttLine(bool) {}
void PttPort::SetKeyLine(bool) {}

}  // namespace tarnwick
