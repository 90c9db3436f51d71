// SPDX-License-Identifier: GPL-3.0-or-later
// The ports offered for PTT, on a /dev and a /sys built in a folder.
#include "keying/serial_port_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Plants a small /dev and /sys tree in a temporary folder and compares what ListSerialPorts finds
// under that root, order included. Device, Uart and ById must run before Names, which lists the
// ports anew at each call.
class SerialPortListTest : public ::testing::Test {
 protected:
  void Device(const std::string& name) {
    std::filesystem::create_directories(root.Path() / "dev");
    // The unnamed stream leaves an empty regular file, so a port is listed here without a real
    // character device.
    std::ofstream(root.Path() / "dev" / name);
  }
  void Uart(int n, int type) {
    const auto folder = root.Path() / "sys/class/tty" / ("ttyS" + std::to_string(n));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "type") << type << "\n";
  }
  // A relative `target` resolves from the by-id folder: "../../ttyUSB1" leads to dev/ttyUSB1 under
  // the root.
  void ById(const std::string& name, const std::string& target) {
    const auto folder = root.Path() / "dev/serial/by-id";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(target, folder / name);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const SerialPortEntry& e : ListSerialPorts(root.Path())) names.push_back(e.name);
    return names;
  }
  TempFolder root;
};

// Nothing is planted, so even the dev folder is missing, and the list must still come back.
TEST_F(SerialPortListTest, NoneAndTheFourComPortsAreAlwaysOffered) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"NONE", "COM1", "COM2", "COM3", "COM4"}));
  EXPECT_EQ(ListSerialPorts(root.Path())[1].shown, "COM1 (/dev/ttyS0)");
}

TEST_F(SerialPortListTest, TheDevicesPresentFollowByTheirShortWordsAndTheirLastingNames) {
  // ttyS0 and ttyS1 get no UART type, yet must appear just once, as COM1 and COM2.
  for (const char* name : {"ttyS0", "ttyS1", "ttyS4", "ttyS5", "ttyS12", "ttyUSB1", "ttyUSB0",
                           "ttyUSB10", "ttyACM0", "ttyUSBx", "tty", "null", "hidraw0"}) {
    Device(name);
  }
  Uart(4, 4);  // a UART behind it
  Uart(5, 0);  // a name with nothing behind it, as most ttyS names are
  Uart(12, 4);
  ById("usb-Silicon_Labs_CP2102-if00-port0", "../../ttyUSB1");
  ById("usb-FTDI_FT232R-if00-port0", "../../ttyUSB0");
  // Numbers count from one for COM, so ttyS4 is COM5; ttyS12 and ttyUSB10 keep their paths.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"NONE", "COM1", "COM2", "COM3", "COM4", "COM5", "/dev/ttyS12",
                                      "USB0", "USB1", "/dev/ttyUSB10", "ACM0",
                                      "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                      "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0"}));
  const std::vector<SerialPortEntry> ports = ListSerialPorts(root.Path());
  // Index 8 follows NONE, COM1 to COM5, /dev/ttyS12 and USB0.
  EXPECT_EQ(ports[8].shown, "USB1 (/dev/ttyUSB1)");
  EXPECT_EQ(ports.back().shown, "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0 (ttyUSB1)");
}

}  // namespace
}  // namespace tarnwick
