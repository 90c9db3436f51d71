// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/serial_open_error.h"

#include <cerrno>
#include <cstring>

#include "base/shown_value.h"

namespace tarnwick {

// Words for the operator why a port did not open: for an error number the system's text, followed
// by a hint where the cause is a common one, and for a name that is no serial port a fixed phrase.
std::string SerialOpenReason(int error, const std::string& device) {
  // An error of 0 is worded as ENOENT, since strerror(0) would speak of success; the switch still
  // sees the 0 and adds no hint.
  const std::string words = std::strerror(error != 0 ? error : ENOENT);
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return words +
             " (is the radio's cable plugged in? ls /dev/serial/by-id lists the serial ports "
             "present)";
    case EACCES:
    case EPERM:
      return words +
             ": serial ports belong to the group dialout; add your user to it with "
             "\"sudo adduser $USER dialout\", then log out and in again";
    case EBUSY:
      return words + ": another program holds it (\"fuser -v " + ShownValue(device) +
             "\" tells which)";
    default:
      return words;
  }
}

std::string NotASerialPortReason(bool characterDevice) {
  return characterDevice ? "not a serial port (not a terminal)"
                         : "not a serial port (not a character device)";
}

}  // namespace tarnwick
