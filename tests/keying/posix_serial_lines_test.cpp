// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/posix_serial_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarnwick {
namespace {

TEST(SerialDevicePathTest, PortNamesMapToLinuxDevices) {
  struct Case {
    const char* name;
    const char* path;
  };
  for (Case c :
       {Case{"COM1", "/dev/ttyS0"}, Case{"COM4", "/dev/ttyS3"}, Case{"COM9", "/dev/ttyS8"},
        Case{"USB0", "/dev/ttyUSB0"}, Case{"USB3", "/dev/ttyUSB3"}, Case{"ACM0", "/dev/ttyACM0"},
        Case{"/dev/ttyS1", "/dev/ttyS1"}, Case{"/dev/pts/3", "/dev/pts/3"},
        // Refused: no port of that name.
        Case{"", ""}, Case{"NONE", ""}, Case{"COM0", ""}, Case{"COM", ""}, Case{"com1", ""},
        Case{"USB", ""}, Case{"USBA", ""}, Case{"LPT1", ""}, Case{"ttyS0", ""}, Case{"/dev/", ""},
        Case{"/tmp/port", ""}, Case{"../x", ""}, Case{"/dev/../etc/passwd", ""}}) {
    EXPECT_EQ(PosixSerialLines::DevicePath(c.name), c.path) << "'" << c.name << "'";
  }
}

// A pseudo-terminal pair: the test holds the master and one descriptor of the slave, so the
// slave's settings live on while the lines under test open and close it.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name == nullptr) return;
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool Ok() const { return slave_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }
  // The far end goes: every descriptor of the slave is hung up, as an unplugged adapter's is.
  void HangUp() {
    ::close(master_);
    master_ = -1;
  }
  int Slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b) &&
         cfgetispeed(&a) == cfgetispeed(&b);
}

TEST(PosixSerialLinesTest, APseudoTerminalOpensSwitchesAndClosesWithoutTouchingItsSettings) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  termios chosen{};
  ASSERT_EQ(::tcgetattr(pty.Slave(), &chosen), 0);
  cfsetspeed(&chosen, B1200);
  chosen.c_cflag |= CSTOPB;
  chosen.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ASSERT_EQ(::tcsetattr(pty.Slave(), TCSANOW, &chosen), 0);
  ASSERT_EQ(::tcgetattr(pty.Slave(), &chosen), 0);

  PosixSerialLines lines;
  ASSERT_TRUE(lines.Open(pty.SlavePath()));
  EXPECT_TRUE(lines.IsOpen());
  int state = 0;
  const bool hasModemLines = ::ioctl(pty.Slave(), TIOCMGET, &state) == 0;
  if (hasModemLines) {
    EXPECT_EQ(state & (TIOCM_DTR | TIOCM_RTS), 0) << "both lines are down after opening";
  }
  lines.SetRts(true);
  if (hasModemLines) {
    ::ioctl(pty.Slave(), TIOCMGET, &state);
    EXPECT_EQ(state & (TIOCM_DTR | TIOCM_RTS), TIOCM_RTS);
  }
  lines.SetDtr(true);
  lines.SetRts(false);
  if (hasModemLines) {
    ::ioctl(pty.Slave(), TIOCMGET, &state);
    EXPECT_EQ(state & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR) << "one line's change kept the other";
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.Slave(), &after), 0);
  // While the port is held, its last close lowers both lines even if the station is killed.
  EXPECT_NE(after.c_cflag & HUPCL, 0u);
  after.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  EXPECT_TRUE(SameSettings(chosen, after)) << "speed, framing and modes stay as they were";

  lines.Close();
  EXPECT_FALSE(lines.IsOpen());
  lines.Close();  // harmless when nothing is open
  lines.SetDtr(true);
  if (hasModemLines) {
    ::ioctl(pty.Slave(), TIOCMGET, &state);
    EXPECT_EQ(state & (TIOCM_DTR | TIOCM_RTS), 0) << "closing lowered both lines";
  }
  ASSERT_EQ(::tcgetattr(pty.Slave(), &after), 0);
  EXPECT_TRUE(SameSettings(chosen, after)) << "HUPCL is clear again after a normal close";
}

// A real hang-up: until it, the pseudo-terminal's line changes are taken (it has no modem
// lines, which is no fault); after it, every change and check reports the port lost.
TEST(PosixSerialLinesTest, AHungUpPortIsReportedLostWithItsDeviceAndReason) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  PosixSerialLines lines;
  ASSERT_TRUE(lines.Open(pty.SlavePath()));
  EXPECT_TRUE(lines.SetRts(true));
  EXPECT_TRUE(lines.Check());
  pty.HangUp();
  EXPECT_FALSE(lines.SetDtr(true));
  EXPECT_FALSE(lines.SetRts(false));
  EXPECT_FALSE(lines.Check());
  EXPECT_EQ(lines.Device(), pty.SlavePath());
  EXPECT_EQ(lines.Error(), "Input/output error");
  lines.Close();
  EXPECT_FALSE(lines.IsOpen());
}

TEST(PosixSerialLinesTest, OpeningAgainReleasesTheFirstPort) {
  PseudoTerminal first;
  PseudoTerminal second;
  ASSERT_TRUE(first.Ok() && second.Ok());
  auto openDescriptors = [] {
    auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(entries), end(entries));
  };
  const auto before = openDescriptors();
  PosixSerialLines lines;
  ASSERT_TRUE(lines.Open(first.SlavePath()));
  ASSERT_TRUE(lines.Open(second.SlavePath()));
  EXPECT_TRUE(lines.IsOpen());
  EXPECT_EQ(openDescriptors(), before + 1) << "the first port was closed";
  lines.Close();
  EXPECT_EQ(openDescriptors(), before);
}

// A rig control program holding the port and the station would both drive RTS and DTR.
TEST(PosixSerialLinesTest, APortHeldElsewhereIsRefusedAndItsLinesLeftAlone) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  PosixSerialLines first;
  ASSERT_TRUE(first.Open(pty.SlavePath()));
  if (::geteuid() != 0) {
    errno = 0;
    EXPECT_LT(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY), 0) << "held exclusively";
    EXPECT_EQ(errno, EBUSY);
  }
  PosixSerialLines second;
  EXPECT_FALSE(second.Open(pty.SlavePath())) << "the advisory lock refuses even root";
  first.Close();
  EXPECT_TRUE(second.Open(pty.SlavePath())) << "free again once closed";
  second.Close();

  // Another program's advisory lock on the port is respected as well.
  const int other = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(first.Open(pty.SlavePath()));
  ::close(other);
  EXPECT_TRUE(first.Open(pty.SlavePath()));
}

TEST(PosixSerialLinesTest, MissingDevicesUnknownNamesAndNonTerminalsAreRefused) {
  PosixSerialLines lines;
  for (const char* name : {"/dev/ttyNoSuchPort", "/dev/null", "LPT1", "", "NONE"}) {
    EXPECT_FALSE(lines.Open(name)) << name;
    EXPECT_FALSE(lines.IsOpen()) << name;
  }
  lines.SetRts(true);  // without a port, nothing happens and nothing breaks
  lines.SetDtr(true);
}

TEST(PosixSerialLinesTest, APortTheUserMayNotOpenIsRefusedLikeAMissingOne) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any device";
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
  PosixSerialLines lines;
  EXPECT_FALSE(lines.Open(pty.SlavePath()));
  ::chmod(pty.SlavePath().c_str(), 0620);
}

}  // namespace
}  // namespace tarnwick
