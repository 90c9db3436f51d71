#include "transmitter/ptt_port.h"

#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"

namespace tarnwick {
namespace {

using testing::FakeControls;
using testing::FakeSerialLines;
using Log = std::vector<std::string>;

class PttPortTest : public ::testing::Test {
 protected:
  void OpenOn(const std::string& port) {
    s.PttPort = port;
    ptt.ReopenPttPort();
    serial.log.clear();
  }

  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  StationState& s = *state;
  FakeControls controls;
  FakeSerialLines serial;
  PttPort ptt{s, controls, serial};
};

TEST_F(PttPortTest, OpeningTheConfiguredPortLeavesBothLinesOff) {
  OpenOn("COM2");
  EXPECT_TRUE(s.PortOpen);
  EXPECT_EQ(serial.openPort, "COM2");
  EXPECT_FALSE(serial.rts);
  EXPECT_FALSE(serial.dtr);
  EXPECT_TRUE(controls.Boxes().empty());
}

TEST_F(PttPortTest, NoneOpensNothingAndDrivesNoLine) {
  OpenOn("NONE");
  EXPECT_FALSE(s.PortOpen);
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  EXPECT_FALSE(ptt.KeyLineFollowsElements());
  EXPECT_TRUE(serial.log.empty());
  EXPECT_TRUE(s.KeyLineOn) << "the flag follows the request without a port";
}

TEST_F(PttPortTest, AMissingPortIsReportedOncePerAttemptAndLeavesNothingHeld) {
  s.PttPort = "COM9";
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ptt.ReopenPttPort();
    ASSERT_EQ(controls.Boxes().size(), static_cast<std::size_t>(attempt));
    EXPECT_EQ(controls.Boxes().back().title, "Halvaren Tarnwick Program");
    EXPECT_EQ(controls.Boxes().back().text, "Cannot open COM Port");
    EXPECT_FALSE(s.PortOpen);
  }
  serial.log.clear();
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  EXPECT_TRUE(serial.log.empty());
}

TEST_F(PttPortTest, ReopeningClosesTheHeldPortAndClearsTheKeyLine) {
  OpenOn("COM1");
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  ptt.ReopenPttPort();
  EXPECT_EQ(serial.log, (Log{"rts on", "dtr on", "close", "open COM1"}));
  EXPECT_FALSE(serial.rts);
  EXPECT_FALSE(serial.dtr);
  EXPECT_FALSE(s.KeyLineOn);
  serial.log.clear();
  ptt.SetKeyLine(true);
  EXPECT_EQ(serial.log, (Log{"dtr on"})) << "the next tone element keys it again";
}

TEST_F(PttPortTest, TheKeyLineIsWrittenOnlyWhenItChangesAndPttOnEveryCall) {
  OpenOn("COM1");
  for (bool on : {true, true, true, false, false, true}) ptt.SetKeyLine(on);
  ptt.SetPttLine(true);
  ptt.SetPttLine(true);
  EXPECT_EQ(serial.log, (Log{"dtr on", "dtr off", "dtr on", "rts on", "rts on"}));
}

// The port held used to stay open after a change to NONE, its PTT still following Tx ON and
// Tx OFF and its key line left where the last element put it.
TEST_F(PttPortTest, ChangingToNoneClosesThePortHeldWithBothLinesLow) {
  OpenOn("COM1");
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  serial.log.clear();
  s.PttPort = "NONE";
  ptt.ReopenPttPort();
  EXPECT_EQ(serial.log, (Log{"close"}));
  EXPECT_EQ(serial.openPort, "");
  EXPECT_FALSE(serial.rts);
  EXPECT_FALSE(serial.dtr);
  EXPECT_FALSE(s.PortOpen);
  EXPECT_FALSE(s.KeyLineOn);
  ptt.ReopenPttPort();  // a change of speed: nothing more to close
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  EXPECT_EQ(serial.log, (Log{"close"}));
  EXPECT_FALSE(ptt.KeyLineFollowsElements());
  EXPECT_TRUE(controls.Boxes().empty());
}

}  // namespace
}  // namespace tarnwick
