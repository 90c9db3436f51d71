// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "keying/serial_lines.h"

namespace tarnwick::testing {

// A serial port in memory: which ports exist, what is open, the two lines, and every line
// operation in order. A port taken out of `existingPorts` while open has gone, as an unplugged
// adapter has: its line changes and checks fail until it is opened again. With `opensLater` an
// opening answers only at AnswerOpen, as a rig asked over the network does.
class FakeSerialLines : public SerialLines {
 public:
  std::set<std::string> existingPorts{"COM1", "COM2", "COM3", "COM4"};
  bool opensLater = false;

  bool Open(const std::string& portName) override {
    log.push_back("open " + portName);
    device = "/dev/fake/" + portName;
    openPort.clear();
    if (opensLater) {
      pendingPort = portName;
      return false;
    }
    return OpenNow(portName);
  }
  OpenAnswer LastOpen() override {
    if (!pendingPort.empty()) return OpenAnswer::Pending;
    return openPort.empty() ? OpenAnswer::Failed : OpenAnswer::Held;
  }
  // The opening asked for answers now, on the port as it is then; the notice is called as the
  // lines' own thread would.
  void AnswerOpen() {
    const std::string port = pendingPort;
    pendingPort.clear();
    OpenNow(port);
    if (openedNotice) openedNotice();
  }
  void SetOpenedNotice(std::function<void()> notice) override { openedNotice = std::move(notice); }
  // As a rig's own control tells its dial, from the lines' own thread.
  void SetDialNotice(std::function<void(double)> notice) override {
    dialNotice = std::move(notice);
  }

  bool OpenNow(const std::string& portName) {
    if (existingPorts.count(portName) == 0) {
      openPort.clear();
      error = "No such file or directory";
      return false;
    }
    openPort = portName;
    rts = false;
    dtr = false;
    return true;
  }
  bool SetRts(bool on) override {
    log.push_back(on ? "rts on" : "rts off");
    if (openPort.empty()) return true;
    if (!Present()) return false;
    rts = on;
    return true;
  }
  bool SetDtr(bool on) override {
    log.push_back(on ? "dtr on" : "dtr off");
    if (openPort.empty()) return true;
    if (!Present()) return false;
    dtr = on;
    return true;
  }
  bool Check() override {
    log.push_back("check");
    return openPort.empty() || Present();
  }
  std::string Device() const override { return device; }
  std::string Error() const override { return error; }
  void Close() override {
    log.push_back("close");
    rts = false;
    dtr = false;
    openPort.clear();
    pendingPort.clear();
  }

  std::string openPort;     // empty when none is open
  std::string pendingPort;  // an opening not yet answered
  std::function<void()> openedNotice;
  std::function<void(double)> dialNotice;
  std::string device;  // the device of the last open
  std::string error;   // why the last open or line change failed
  bool rts = false;
  bool dtr = false;
  std::vector<std::string> log;

 private:
  bool Present() {
    if (existingPorts.count(openPort) != 0) return true;
    error = "Input/output error";
    return false;
  }
};

}  // namespace tarnwick::testing
