// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tarnwick {

// Why a serial port could not be opened, for the operator, from the system's error number: the
// system's own words, then what to do about it. A new Linux user is usually not yet in the
// dialout group, and a port "busy" usually means a rig control or logging program has it.
std::string SerialOpenReason(int error, const std::string& device);

// The same for a name that is there but is no serial port (a disk, a plain file, /dev/null).
std::string NotASerialPortReason(bool characterDevice);

}  // namespace tarnwick
