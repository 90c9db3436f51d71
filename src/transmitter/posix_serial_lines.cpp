#include "transmitter/posix_serial_lines.h"

namespace tarnwick {

// Placeholder bodies: the real port is built with the transmitter.
PosixSerialLines::~PosixSerialLines() { Close(); }
bool PosixSerialLines::Open(const std::string&) { return false; }
void PosixSerialLines::SetRts(bool) {}
void PosixSerialLines::SetDtr(bool) {}
void PosixSerialLines::Close() {}
std::string PosixSerialLines::DevicePath(const std::string& portName) { return portName; }

}  // namespace tarnwick
