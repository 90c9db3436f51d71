#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/recording_serial_calls.h"
#include "transmitter/posix_serial_lines.h"

namespace tarnwick {
namespace {

using Calls = std::vector<std::string>;

const Calls kOpenWithoutHangup = {
    "open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC",
    "flock LOCK_EX LOCK_NB",
    "lower DTR RTS",  // before anything can key the radio
    "isatty",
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
  EXPECT_EQ(sys.calls, (Calls{"open /dev/ttyUSB0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC",
                              "flock LOCK_EX LOCK_NB", "lower DTR RTS", "isatty", "TIOCEXCL",
                              "tcgetattr", "raise RTS", "lower DTR RTS", "TIOCNXCL", "close"}));
  EXPECT_TRUE(sys.written.empty());
}

TEST(SerialSystemCallsTest, RefusedPortsAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    void (*arrange)(RecordingSerialCalls&);
    Calls expected;
  };
  const Case cases[] = {
      {"missing or forbidden",
       [](RecordingSerialCalls& s) { s.openFails = true; },
       {"open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC"}},
      // Held by a rig control program: its lines are its own, so not even lowered.
      {"locked elsewhere",
       [](RecordingSerialCalls& s) { s.lockFails = true; },
       {"open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC", "flock LOCK_EX LOCK_NB", "close"}},
      {"not a terminal",
       [](RecordingSerialCalls& s) { s.isTerminal = false; },
       {"open /dev/ttyS0 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC", "flock LOCK_EX LOCK_NB",
        "lower DTR RTS", "isatty", "close"}},
  };
  for (const Case& c : cases) {
    RecordingSerialCalls sys;
    c.arrange(sys);
    PosixSerialLines lines(sys);
    EXPECT_FALSE(lines.Open("COM1")) << c.what;
    EXPECT_FALSE(lines.IsOpen()) << c.what;
    lines.SetRts(true);
    lines.Close();
    EXPECT_EQ(sys.calls, c.expected) << c.what;
    EXPECT_TRUE(sys.written.empty()) << c.what;
  }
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
  EXPECT_EQ(lines.Error(), "No such file or directory");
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
  EXPECT_EQ(sys.calls[5], "open /dev/ttyS1 O_RDWR O_NOCTTY O_NONBLOCK O_CLOEXEC");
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
