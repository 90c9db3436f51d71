// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/recording_serial_calls.h"
#include "keying/posix_serial_lines.h"
#include "keying/uucp_lock.h"

namespace tarnwick {
namespace {

using Calls = std::vector<std::string>;

const Calls kOpenWithoutHangup = {
    "stat /dev/ttyS0",
    "open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC [LCK]",  // under its lock file
    "fstat",
    "isatty",  // a terminal before any line operation
    "flock LOCK_EX LOCK_NB",
    "lower DTR RTS",  // before anything can key the radio
    "TIOCEXCL",
    "tcgetattr",
    "tcsetattr TCSANOW HUPCL",
};

// Opening a port must never key the radio: Linux raises both lines on the first open, so the
// first thing done to the port after taking it is to drop both in one call.
TEST(SerialSystemCallsTest, OpenDropsBothLinesFirstAndSetsOnlyHangupOnClose) {
  RecordingSerialCalls sys;
  PosixSerialLines lines(sys);
  ASSERT_TRUE(lines.Open("COM1"));
  EXPECT_EQ(sys.calls, kOpenWithoutHangup);

  // The only termios ever written is the port's own with HUPCL added.
  ASSERT_EQ(sys.written.size(), 1u);
  termios expected = RecordingSerialCalls{}.Current();
  expected.c_cflag |= HUPCL;
  EXPECT_EQ(std::memcmp(&sys.written[0], &expected, sizeof expected), 0);

  sys.calls.clear();
  lines.SetRts(true);
  lines.SetDtr(true);
  lines.SetRts(false);
  lines.SetDtr(false);
  EXPECT_EQ(sys.calls, (Calls{"raise RTS", "raise DTR", "lower RTS", "lower DTR"}))
      << "one call per change, touching only the line that changes";

  sys.calls.clear();
  lines.Close();
  EXPECT_EQ(sys.calls,
            (Calls{"lower DTR RTS", "tcgetattr", "tcsetattr TCSANOW -HUPCL", "TIOCNXCL", "close"}));
  ASSERT_EQ(sys.written.size(), 2u);
  const termios original = RecordingSerialCalls{}.Current();
  EXPECT_EQ(std::memcmp(&sys.written[1], &original, sizeof original), 0)
      << "the port is left with exactly the settings it had";

  sys.calls.clear();
  lines.Close();
  lines.SetRts(true);
  EXPECT_TRUE(sys.calls.empty()) << "nothing reaches a closed port";
}

TEST(SerialSystemCallsTest, APortWithHangupAlreadySetHasItsSettingsNeverWritten) {
  RecordingSerialCalls sys;
  sys.cflag |= HUPCL;
  PosixSerialLines lines(sys);
  ASSERT_TRUE(lines.Open("/dev/ttyUSB0"));
  lines.SetRts(true);
  lines.Close();
  EXPECT_EQ(
      sys.calls,
      (Calls{"stat /dev/ttyUSB0", "open /dev/ttyUSB0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC [LCK]",
             "fstat", "isatty", "flock LOCK_EX LOCK_NB", "lower DTR RTS", "TIOCEXCL", "tcgetattr",
             "raise RTS", "lower DTR RTS", "TIOCNXCL", "close"}));
  EXPECT_TRUE(sys.written.empty());
}

// A port refused is left exactly as it was: never sent a line change, and its lock file (when
// the station made one) gone again. The reason names the device and says what to do.
TEST(SerialSystemCallsTest, RefusedPortsAreLeftAsTheyWereAndSayWhy) {
  const std::string open = "open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC [LCK]";
  struct Case {
    const char* what;
    void (*arrange)(RecordingSerialCalls&);
    Calls expected;
    const char* reason;  // a part of the reason given
  };
  const Case cases[] = {
      {"missing",
       [](RecordingSerialCalls& s) { s.statError = ENOENT; },
       {"stat /dev/ttyS0"},
       "No such file or directory (is the radio's cable plugged in?"},
      {"forbidden",
       [](RecordingSerialCalls& s) {
         s.openFails = true;
         s.openError = EACCES;
       },
       {"stat /dev/ttyS0", open},
       "Permission denied: serial ports belong to the group dialout; add your user to it with "
       "\"sudo adduser $USER dialout\""},
      {"busy (TIOCEXCL)",
       [](RecordingSerialCalls& s) {
         s.openFails = true;
         s.openError = EBUSY;
       },
       {"stat /dev/ttyS0", open},
       "Device or resource busy: another program holds it (\"fuser -v /dev/ttyS0\""},
      // Held by a rig control program: its lines are its own, so not even lowered.
      {"locked elsewhere (flock)",
       [](RecordingSerialCalls& s) { s.lockFails = true; },
       {"stat /dev/ttyS0", open, "fstat", "isatty", "flock LOCK_EX LOCK_NB", "close"},
       "held by another program"},
      {"not a terminal",
       [](RecordingSerialCalls& s) { s.isTerminal = false; },
       {"stat /dev/ttyS0", open, "fstat", "isatty", "close"},
       "not a serial port (not a terminal)"},
      // A link to a disk: not even opened.
      {"a block device",
       [](RecordingSerialCalls& s) { s.fileType = S_IFBLK; },
       {"stat /dev/ttyS0"},
       "not a serial port (not a character device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSerialCalls sys;
    c.arrange(sys);
    PosixSerialLines lines(sys);
    EXPECT_FALSE(lines.Open("COM1"));
    EXPECT_FALSE(lines.IsOpen());
    EXPECT_NE(lines.Error().find(c.reason), std::string::npos) << lines.Error();
    EXPECT_EQ(lines.Device(), "/dev/ttyS0");
    lines.SetRts(true);
    lines.Close();
    EXPECT_EQ(sys.calls, c.expected);
    EXPECT_TRUE(sys.written.empty());
    EXPECT_TRUE(std::filesystem::is_empty(sys.lockFolder)) << "no lock file left behind";
  }
}

// The UUCP lock file: taken before the open with our process number in the usual ten-character
// form, honoured when a live process holds it, taken over from a process that has died, and
// removed when the port is closed.
TEST(SerialSystemCallsTest, ThePortsLockFileIsTakenHonouredAndRemoved) {
  RecordingSerialCalls sys;
  const std::filesystem::path lockFile = sys.lockFolder / "LCK..ttyUSB0";
  auto writeLock = [&](const std::string& text) { std::ofstream(lockFile) << text; };
  auto readLock = [&] {
    std::ifstream in(lockFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  char mine[16];
  std::snprintf(mine, sizeof mine, "%10ld\n", static_cast<long>(::getpid()));

  PosixSerialLines lines(sys);
  ASSERT_TRUE(lines.Open("USB0"));
  EXPECT_EQ(readLock(), mine);
  lines.Close();
  EXPECT_FALSE(std::filesystem::exists(lockFile)) << "removed on close";

  // A live process (the parent of this test, say) holds it: refused, and nothing touched.
  char parent[16];
  std::snprintf(parent, sizeof parent, "%10ld\n", static_cast<long>(::getppid()));
  writeLock(parent);
  sys.calls.clear();
  EXPECT_FALSE(lines.Open("USB0"));
  EXPECT_EQ(sys.calls, (Calls{"stat /dev/ttyUSB0"})) << "never opened";
  EXPECT_EQ(lines.Error(), "held by another program (process " + std::to_string(::getppid()) +
                               ", lock file " + lockFile.string() + ")");
  EXPECT_EQ(readLock(), parent) << "another's lock is left alone";

  // Left by processes that have died (a number no process has), in either form: taken over.
  for (const std::string& stale :
       {std::string("4194303\n"), std::string("  99999999\n"), std::string("garbage")}) {
    SCOPED_TRACE(stale);
    writeLock(stale);
    ASSERT_TRUE(lines.Open("USB0"));
    EXPECT_EQ(readLock(), mine);
    lines.Close();
    EXPECT_FALSE(std::filesystem::exists(lockFile));
  }

  // A lock another program took over while we held the port is its own: not removed.
  ASSERT_TRUE(lines.Open("USB0"));
  writeLock(parent);
  lines.Close();
  EXPECT_EQ(readLock(), parent);
}

TEST(SerialSystemCallsTest, LockFileNamesFollowTheDeviceNode) {
  EXPECT_EQ(UucpLock::FileNameOf("/dev/ttyUSB0"), "LCK..ttyUSB0");
  EXPECT_EQ(UucpLock::FileNameOf("/dev/ttyS3"), "LCK..ttyS3");
  EXPECT_EQ(UucpLock::FileNameOf("/dev/pts/3"), "LCK..pts_3");
}

// A port that has gone (a USB adapter unplugged, a hang-up) answers every call on it with an
// error: a line change or a check then reports the port lost, with the reason. A terminal that
// has no modem lines answers the line calls with ENOTTY: nothing to switch, but nothing lost.
TEST(SerialSystemCallsTest, APortThatHasGoneIsToldFromOneWithoutModemLines) {
  const struct {
    int error;
    bool lost;
    const char* reason;
  } cases[] = {
      {EIO, true, "Input/output error"},
      {ENODEV, true, "No such device"},
      {ENXIO, true, "No such device or address"},
      {ENOTTY, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    RecordingSerialCalls sys;
    PosixSerialLines lines(sys);
    ASSERT_TRUE(lines.Open("USB0"));
    ASSERT_TRUE(lines.Check());
    sys.modemLinesError = c.error;
    sys.calls.clear();
    EXPECT_EQ(lines.SetRts(true), !c.lost);
    EXPECT_EQ(lines.SetDtr(false), !c.lost);
    EXPECT_EQ(lines.Check(), !c.lost);
    EXPECT_EQ(sys.calls, (Calls{"raise RTS", "lower DTR", "get lines"}));
    EXPECT_EQ(lines.Device(), "/dev/ttyUSB0");
    EXPECT_EQ(lines.Error(), c.reason);
  }
}

TEST(SerialSystemCallsTest, AFailedOpenSaysWhy) {
  RecordingSerialCalls sys;
  sys.openFails = true;
  PosixSerialLines lines(sys);
  EXPECT_FALSE(lines.Open("ACM1"));
  EXPECT_EQ(lines.Device(), "/dev/ttyACM1");
  EXPECT_EQ(lines.Error().rfind("No such file or directory (", 0), 0u) << lines.Error();
  EXPECT_FALSE(lines.Open("LPT1"));
  EXPECT_EQ(lines.Error(), "no serial port of that name");
}

TEST(SerialSystemCallsTest, UnreadableSettingsStillOpenWithLinesLowAndAreNeverWritten) {
  RecordingSerialCalls sys;
  sys.getAttributesFails = true;
  PosixSerialLines lines(sys);
  ASSERT_TRUE(lines.Open("COM1"));
  lines.Close();
  EXPECT_TRUE(sys.written.empty());
  EXPECT_EQ(sys.calls.back(), "close");
  EXPECT_EQ(sys.calls[sys.calls.size() - 3], "lower DTR RTS");
}

TEST(SerialSystemCallsTest, OpeningAnotherPortClosesTheFirstWithItsLinesLow) {
  RecordingSerialCalls sys;
  PosixSerialLines lines(sys);
  ASSERT_TRUE(lines.Open("COM1"));
  lines.SetRts(true);
  sys.calls.clear();
  ASSERT_TRUE(lines.Open("COM2"));
  ASSERT_GE(sys.calls.size(), 6u);
  EXPECT_EQ(sys.calls[0], "lower DTR RTS");
  EXPECT_EQ(sys.calls[3], "TIOCNXCL");
  EXPECT_EQ(sys.calls[4], "close");
  EXPECT_EQ(sys.calls[6], "open /dev/ttyS1 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC [LCK]");
  EXPECT_FALSE(std::filesystem::exists(sys.lockFolder / "LCK..ttyS0")) << "the first let go";
}

TEST(SerialSystemCallsTest, DestroyingAnOpenPortLowersBothLines) {
  RecordingSerialCalls sys;
  {
    PosixSerialLines lines(sys);
    ASSERT_TRUE(lines.Open("COM1"));
    lines.SetDtr(true);
    sys.calls.clear();
  }
  ASSERT_FALSE(sys.calls.empty());
  EXPECT_EQ(sys.calls.front(), "lower DTR RTS");
  EXPECT_EQ(sys.calls.back(), "close");
}

}  // namespace
}  // namespace tarnwick
