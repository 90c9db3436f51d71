#pragma once

#include <set>
#include <string>
#include <vector>

#include "transmitter/serial_lines.h"

namespace tarnwick::testing {

// A serial port in memory: which ports exist, what is open, the two lines, and every line
// operation in order.
class FakeSerialLines : public SerialLines {
 public:
  std::set<std::string> existingPorts{"COM1", "COM2", "COM3", "COM4"};

  bool Open(const std::string& portName) override {
    log.push_back("open " + portName);
    if (existingPorts.count(portName) == 0) return false;
    openPort = portName;
    rts = false;
    dtr = false;
    return true;
  }
  void SetRts(bool on) override {
    log.push_back(on ? "rts on" : "rts off");
    if (!openPort.empty()) rts = on;
  }
  void SetDtr(bool on) override {
    log.push_back(on ? "dtr on" : "dtr off");
    if (!openPort.empty()) dtr = on;
  }
  void Close() override {
    log.push_back("close");
    rts = false;
    dtr = false;
    openPort.clear();
  }

  std::string openPort;  // empty when none is open
  bool rts = false;
  bool dtr = false;
  std::vector<std::string> log;
};

}  // namespace tarnwick::testing
