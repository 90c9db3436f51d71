// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/serial_port_list.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace tarnwick {

namespace {

// "ttyUSB12" after "ttyUSB": 12; -1 when the rest is not a number.
int NumberAfter(const std::string& name, const std::string& prefix) {
  // The prefix alone is refused too: "ttyUSB" has no digits after it and would otherwise count as
  // number 0.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // The bound is tested before the multiplication, so number is at most 100000 there and at most
    // 1000009 after it, and cannot overflow: "ttyS1000000" still gives 1000000, one digit more
    // gives -1.
    if (name[i] < '0' || name[i] > '9' || number > 100000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// The numbers of the devices /dev/PREFIXn present, in order.
std::vector<int> DevicesPresent(const std::filesystem::path& dev, const std::string& prefix) {
  std::vector<int> numbers;
  std::error_code ec;
  // With ec given, a folder that is missing or cannot be opened yields an empty range instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dev, ec)) {
    const int n = NumberAfter(entry.path().filename().string(), prefix);
    if (n >= 0) numbers.push_back(n);
  }
  // A directory is read in no set order; sorting the numbers rather than the names puts ttyUSB2
  // before ttyUSB10.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A ttyS name stands for a UART only when the kernel found one behind it.
bool HasUart(const std::filesystem::path& root, int n) {
  std::ifstream type(root / "sys/class/tty" / ("ttyS" + std::to_string(n)) / "type");
  int value = 0;
  // A type file that is missing or holds no number fails the read and counts as no UART.
  return type >> value && value != 0;
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::filesystem::path& root) {
  std::vector<SerialPortEntry> ports;
  ports.push_back({"NONE", "NONE"});
  for (int n = 0; n < 4; ++n) {
    ports.push_back({"COM" + std::to_string(n + 1),
                     "COM" + std::to_string(n + 1) + " (/dev/ttyS" + std::to_string(n) + ")"});
  }
  const std::filesystem::path dev = root / "dev";
  for (int n : DevicesPresent(dev, "ttyS")) {
    // ttyS0 to ttyS3 are already listed as COM1 to COM4, present or not; taking them here would
    // list them twice.
    if (n < 4 || !HasUart(root, n)) continue;
    const std::string path = "/dev/ttyS" + std::to_string(n);
    // COM5 .. COM9 are the short words for ttyS4 .. ttyS8.
    if (n <= 8) {
      ports.push_back(
          {"COM" + std::to_string(n + 1), "COM" + std::to_string(n + 1) + " (" + path + ")"});
    } else {
      ports.push_back({path, path});
    }
  }
  for (const std::string prefix : {"USB", "ACM"}) {
    for (int n : DevicesPresent(dev, "tty" + prefix)) {
      const std::string path = "/dev/tty" + prefix + std::to_string(n);
      // The short words end at one digit: ttyUSB9 is named "USB9", ttyUSB10 goes by its path
      // "/dev/ttyUSB10".
      if (n <= 9) {
        ports.push_back(
            {prefix + std::to_string(n), prefix + std::to_string(n) + " (" + path + ")"});
      } else {
        ports.push_back({path, path});
      }
    }
  }
  std::vector<SerialPortEntry> byId;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dev / "serial/by-id", ec)) {
    // Written with a plain /dev rather than from root, so the name is the same whatever folder was
    // searched.
    const std::string name = "/dev/serial/by-id/" + entry.path().filename().string();
    std::error_code linkError;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
    // A link to "../../ttyUSB0" is shown with "(ttyUSB0)"; one that cannot be read is still
    // offered, by its name alone.
    byId.push_back({name, linkError ? name : name + " (" + target.filename().string() + ")"});
  }
  // Sorted on their own before they are appended, so the ports above keep their places.
  std::sort(byId.begin(), byId.end(),
            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.name < b.name; });
  ports.insert(ports.end(), byId.begin(), byId.end());
  return ports;
}

}  // namespace tarnwick
