// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/ptt_port.h"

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
    // The window's words, then the device and why.
    EXPECT_EQ(controls.Boxes().back().text,
              "Cannot open COM Port\nCOM9 (/dev/fake/COM9): No such file or directory");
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

// The port goes while it is held (an adapter unplugged): the first line change that fails lets
// the port go and tells the station once, with the device and the reason; nothing more is sent
// to it. Back, it is opened again with both lines low, and stays so even should a transmission
// be under way: a PTT rising in the middle of a character would key half of it.
TEST_F(PttPortTest, APortThatGoesIsLostOnceAndHeldAgainWhenItIsBack) {
  std::vector<std::string> lost;
  ptt.SetLostHandler([&](const std::string& what) { lost.push_back(what); });
  OpenOn("COM1");
  ptt.SetPttLine(true);
  serial.existingPorts.erase("COM1");
  ptt.SetKeyLine(true);
  EXPECT_EQ(lost, (Log{"COM1 (/dev/fake/COM1): Input/output error"}));
  EXPECT_FALSE(s.PortOpen);
  EXPECT_TRUE(ptt.Missing());
  ptt.SetKeyLine(false);
  ptt.SetPttLine(false);
  ptt.CheckPort();
  EXPECT_EQ(serial.log, (Log{"rts on", "dtr on", "close"})) << "nothing more reaches it";
  EXPECT_EQ(lost.size(), 1u);
  EXPECT_TRUE(controls.Boxes().empty()) << "the station warns, not the port";

  serial.log.clear();
  EXPECT_FALSE(ptt.TryReopen());
  EXPECT_TRUE(controls.Boxes().empty()) << "retries are quiet";
  serial.existingPorts.insert("COM1");
  s.TxActive = true;
  int back = 0;
  ptt.SetBackHandler([&] { ++back; });
  EXPECT_TRUE(ptt.TryReopen());
  EXPECT_FALSE(ptt.Missing());
  EXPECT_EQ(back, 1);
  EXPECT_EQ(serial.log, (Log{"open COM1", "open COM1"}));
  EXPECT_FALSE(serial.rts);
  EXPECT_FALSE(serial.dtr);
}

// A PTT that answers its opening later (a rig asked over the network): nothing is held, and
// nothing said, until the answer is in; then it is held as at once, or its failure said as an
// opening's. A quiet retry that answers is told as the port back; one asked again while the
// last has not answered is not asked twice.
TEST_F(PttPortTest, AnOpeningThatAnswersLaterIsTakenWhenItsAnswerIsIn) {
  serial.opensLater = true;
  int back = 0;
  ptt.SetBackHandler([&] { ++back; });
  s.PttPort = "COM1";
  ptt.ReopenPttPort();
  EXPECT_FALSE(s.PortOpen);
  EXPECT_TRUE(ptt.Missing());
  EXPECT_TRUE(ptt.Opening());
  EXPECT_EQ(ptt.MissingWhy(), "it is still being opened");
  ptt.SettleOpen();
  EXPECT_FALSE(s.PortOpen) << "no answer yet";
  ptt.SetPttLine(true);
  EXPECT_EQ(serial.log, (Log{"open COM1"})) << "nothing reaches a PTT not yet held";
  serial.AnswerOpen();
  ptt.SettleOpen();
  EXPECT_TRUE(s.PortOpen);
  EXPECT_FALSE(ptt.Opening());
  EXPECT_TRUE(controls.Boxes().empty());
  EXPECT_EQ(back, 0) << "an opening asked for is no port coming back";

  // Told: the failure of an opening asked for is said once its answer is in.
  s.PttPort = "COM9";
  ptt.ReopenPttPort();
  EXPECT_TRUE(controls.Boxes().empty());
  serial.AnswerOpen();
  ptt.SettleOpen();
  ptt.SettleOpen();
  ASSERT_EQ(controls.Boxes().size(), 1u);
  EXPECT_EQ(controls.Boxes()[0].text,
            "Cannot open COM Port\nCOM9 (/dev/fake/COM9): No such file or directory");
  EXPECT_EQ(ptt.MissingWhy(), "No such file or directory");

  // Quiet: a retry is not said when it fails, and said as back when it answers.
  serial.log.clear();
  EXPECT_FALSE(ptt.TryReopen());
  EXPECT_FALSE(ptt.TryReopen()) << "still waiting for the last";
  EXPECT_EQ(serial.log, (Log{"open COM9"}));
  serial.AnswerOpen();
  ptt.SettleOpen();
  EXPECT_EQ(controls.Boxes().size(), 1u);
  serial.existingPorts.insert("COM9");
  EXPECT_FALSE(ptt.TryReopen());
  serial.AnswerOpen();
  ptt.SettleOpen();
  EXPECT_TRUE(s.PortOpen);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(controls.Boxes().size(), 1u);

  // Another choice while an opening is under way lets the one under way go.
  s.PttPort = "COM2";
  ptt.ReopenPttPort();
  s.PttPort = "NONE";
  serial.log.clear();
  ptt.ReopenPttPort();
  EXPECT_EQ(serial.log, (Log{"close"}));
  EXPECT_EQ(serial.pendingPort, "");
  EXPECT_FALSE(ptt.Missing());
}

// A port that goes while nothing is sent is found by the check, before a transmission needs
// it; a port missing from the start is opened once it appears.
TEST_F(PttPortTest, ACheckFindsAPortGoneWhileIdleAndAMissingPortIsOpenedWhenItAppears) {
  std::vector<std::string> lost;
  ptt.SetLostHandler([&](const std::string& what) { lost.push_back(what); });
  OpenOn("COM2");
  ptt.CheckPort();
  EXPECT_TRUE(lost.empty());
  serial.existingPorts.erase("COM2");
  ptt.CheckPort();
  EXPECT_EQ(lost, (Log{"COM2 (/dev/fake/COM2): Input/output error"}));

  s.PttPort = "USB0";
  ptt.ReopenPttPort();
  EXPECT_EQ(controls.Boxes().size(), 1u) << "Cannot open COM Port";
  EXPECT_TRUE(ptt.Missing());
  EXPECT_FALSE(ptt.TryReopen());
  serial.existingPorts.insert("USB0");
  EXPECT_TRUE(ptt.TryReopen());
  EXPECT_TRUE(s.PortOpen);
  EXPECT_EQ(serial.openPort, "USB0");
  EXPECT_EQ(ptt.PortDescription(), "USB0 (/dev/fake/USB0)");

  s.PttPort = "NONE";
  EXPECT_FALSE(ptt.Missing()) << "no port wanted, none missing";
}

}  // namespace
}  // namespace tarnwick
