// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {

// One PTT port the operator may choose: the station's name for it (a port word of QUAMBIX.INI
// or a device path) and what the list shows.
struct SerialPortEntry {
  std::string name;   // "COM1", "USB0", "/dev/serial/by-id/usb-...", "NONE"
  std::string shown;  // "USB0 (/dev/ttyUSB0)", "/dev/serial/by-id/usb-... (ttyUSB0)"
  friend bool operator==(const SerialPortEntry&, const SerialPortEntry&) = default;
};

// The ports to offer: NONE and COM1 to COM4 always (as the Set-Up panel always has), then every
// serial device present: the motherboard ports beyond them that have a UART behind them
// (/sys/class/tty/ttySn/type not 0: most ttyS names stand for nothing), /dev/ttyUSBn,
// /dev/ttyACMn, and the names under /dev/serial/by-id, which stay the same when an adapter is
// plugged into another socket. `root` is "/" but for tests, which build a /dev and a /sys of
// their own under a folder.
std::vector<SerialPortEntry> ListSerialPorts(const std::filesystem::path& root = "/");

}  // namespace tarnwick
