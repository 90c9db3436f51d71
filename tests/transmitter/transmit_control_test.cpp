// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using C = Component;
using States = std::map<Component, bool>;

class TransmitControlTest : public ::testing::Test {
 protected:
  explicit TransmitControlTest(const std::string& config = "G4ABC COM1") : st(config) {}
  void SetUp() override { st.Start(); }
  void ExpectStates(const States& expected) {
    for (const auto& [c, on] : expected) {
      EXPECT_EQ(st.controls.IsEnabled(c), on) << NameOf(c);
    }
  }
  // Sets every control of the map to the opposite of what an operation should leave.
  void Invert(const States& expected) {
    for (const auto& [c, on] : expected) st.controls.SetEnabled(c, !on);
  }
  std::string Memo1() const { return st.controls.Text(C::Memo1); }

  FakeStation st;
  StationState& s = st.State();
  Transmitter& tx = st.station->Transmit();
};

TEST_F(TransmitControlTest, TxOnAndTxOffSwitchTheControlsBothWays) {
  const States on = {{C::Button1, true},  {C::Button2, false},    {C::Button3, true},
                     {C::Button4, false}, {C::Button5, true},     {C::Button6, true},
                     {C::Button8, false}, {C::Recording1, false}, {C::Beaconing1, false},
                     {C::SetUp1, false},  {C::Timer6, true},      {C::Timer2, false}};
  const States off = {{C::Button1, false}, {C::Button2, false},   {C::Button3, false},
                      {C::Button4, true},  {C::Button5, false},   {C::Button6, false},
                      {C::Button8, true},  {C::Recording1, true}, {C::Beaconing1, true},
                      {C::SetUp1, true},   {C::Timer6, false},    {C::Timer2, true}};
  Invert(on);
  st.controls.SetEnabled(C::Button7, false);
  st.controls.GiveFocus(C::Button4);
  st.station->Button4Click();
  ExpectStates(on);
  EXPECT_FALSE(st.controls.IsEnabled(C::Button7)) << "Clear Tx Buf is left alone";
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);

  Invert(off);
  st.controls.GiveFocus(C::Button5);
  st.station->Button5Click();
  ExpectStates(off);
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);
}

TEST_F(TransmitControlTest, TxOnStopsReceivingQueuesSilenceAndRaisesPtt) {
  s.PhaseCounter = 99;
  s.IdentSeconds = 17;
  s.QueueCount = 50;
  st.station->Button4Click();
  EXPECT_TRUE(s.TxActive);
  EXPECT_EQ(s.PhaseCounter, 0.0f);
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_EQ(s.IdentSeconds, 0);
  EXPECT_FALSE(st.capture.IsCapturing());
  EXPECT_FALSE(st.playback.IsPaused());
  EXPECT_EQ(st.playback.QueuedIndexes(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(st.serial.rts);

  st.station->Button5Click();
  EXPECT_FALSE(s.TxActive);
  EXPECT_TRUE(st.playback.IsPaused());
  EXPECT_TRUE(st.capture.IsCapturing());
  EXPECT_FALSE(st.serial.rts);
}

TEST_F(TransmitControlTest, TuneUpOnAndOffSetTheirButtons) {
  st.station->Button4Click();
  const States tuning = {{C::Button1, false}, {C::Button2, true},  {C::Button3, false},
                         {C::Button4, false}, {C::Button5, false}, {C::Button6, false},
                         {C::Button7, false}};
  const States tuned = {{C::Button1, true},  {C::Button2, false}, {C::Button3, true},
                        {C::Button4, false}, {C::Button5, true},  {C::Button6, true},
                        {C::Button7, true}};
  s.PhaseCounter = 5;
  Invert(tuning);
  st.station->Button1Click();
  ExpectStates(tuning);
  EXPECT_TRUE(s.TuneActive);
  EXPECT_EQ(s.TuneBlockCount, 0);
  EXPECT_EQ(s.PhaseCounter, 0.0f);

  Invert(tuned);
  st.controls.GiveFocus(C::Button2);
  st.station->Button2Click();
  ExpectStates(tuned);
  EXPECT_FALSE(s.TuneActive);
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);
}

TEST_F(TransmitControlTest, CqGoesInAtTheCaretReplacingTheSelection) {
  st.controls.InsertText(C::Memo1, "HELLO WORLD");
  st.controls.SetSelection(C::Memo1, 6, 5);
  st.station->Button6Click();
  EXPECT_EQ(Memo1(), "HELLO CQ CQ CQ DE G4ABC K");
  EXPECT_TRUE(st.controls.Boxes().empty());
}

TEST_F(TransmitControlTest, CqIsRefusedOnlyForThePlaceholderCallsign) {
  st.controls.InsertText(C::Memo1, "X");
  s.Callsign = "NOCALL";
  st.station->Button6Click();
  EXPECT_EQ(Memo1(), "X");
  ASSERT_EQ(st.controls.Boxes().size(), 1u);
  EXPECT_EQ(st.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
  EXPECT_EQ(st.controls.Boxes()[0].text, "No Callsign !\nRun Set Up if you want to Transmit");
  st.controls.ClearBoxes();
  for (const char* accepted : {"NOCAL", "NOCALLS", "nocall"}) {
    st.controls.Clear(C::Memo1);
    s.Callsign = accepted;
    st.station->Button6Click();
    EXPECT_EQ(Memo1(), std::string("CQ CQ CQ DE ") + accepted + " K");
  }
  EXPECT_TRUE(st.controls.Boxes().empty());
}

class TransmitControlWithoutConfigurationTest : public TransmitControlTest {
 protected:
  TransmitControlWithoutConfigurationTest() : TransmitControlTest("") {}
};

TEST_F(TransmitControlWithoutConfigurationTest, CqWithAnEmptyCallsignLeavesTwoBlanksBeforeK) {
  st.controls.ClearBoxes();  // the missing configuration's own warning
  ASSERT_EQ(s.Callsign, "");
  st.station->Button6Click();
  EXPECT_EQ(Memo1(), "CQ CQ CQ DE  K");
  EXPECT_TRUE(st.controls.Boxes().empty());
}

TEST_F(TransmitControlTest, ClearTxBufEmptiesTheTextButNotTheQueue) {
  st.controls.InsertText(C::Memo1, "ABC");
  s.QueueCount = 40;
  st.controls.GiveFocus(C::Button7);
  st.station->Button7Click();
  EXPECT_EQ(Memo1(), "");
  EXPECT_EQ(s.QueueCount, 40);
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);
}

TEST_F(TransmitControlTest, SendFileReplacesTheTextOnlyWithAFileThatCanBeRead) {
  st.controls.InsertText(C::Memo1, "UNSENT");
  const std::string path = (st.folder.Path() / "beacon.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "CQ DX\r\nDE G4ABC";
  }
  st.controls.QueueFileChoice(std::nullopt);  // cancelled
  st.station->SendFile2Click();
  EXPECT_EQ(Memo1(), "UNSENT");

  const std::string missing = (st.folder.Path() / "gone.txt").string();
  st.controls.QueueFileChoice(missing);
  st.station->SendFile2Click();
  EXPECT_EQ(Memo1(), "UNSENT");
  ASSERT_EQ(st.controls.Boxes().size(), 1u);
  EXPECT_EQ(st.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
  EXPECT_EQ(st.controls.Boxes()[0].text, "Cannot open file " + missing);

  st.controls.QueueFileChoice(path);
  st.station->SendFile2Click();
  EXPECT_EQ(Memo1(), "CQ DX\nDE G4ABC");
  EXPECT_EQ(st.controls.Boxes().size(), 1u);
}

// The refill runs on the window's thread: a multi-megabyte file loaded by Send File held it
// long enough to starve the sound card in the middle of a transmission.
TEST_F(TransmitControlTest, SendFileRefusesAFileTooLargeForTheTransmitTextAndWhatIsNoFile) {
  st.station->Button4Click();
  st.controls.InsertText(C::Memo1, "UNSENT");
  const std::string largest = (st.folder.Path() / "largest.txt").string();
  const std::string tooLarge = (st.folder.Path() / "large.txt").string();
  std::ofstream(largest, std::ios::binary) << std::string(kMaxSendFileBytes, 'E');
  std::ofstream(tooLarge, std::ios::binary) << std::string(kMaxSendFileBytes + 1, 'E');
  for (const std::string& refused :
       {tooLarge, std::string("/dev/zero"), st.folder.Path().string()}) {
    st.controls.ClearBoxes();
    st.controls.QueueFileChoice(refused);
    st.station->SendFile2Click();
    EXPECT_EQ(Memo1(), "UNSENT") << refused;
    ASSERT_EQ(st.controls.Boxes().size(), 1u) << refused;
    EXPECT_EQ(st.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
  }
  EXPECT_NE(st.controls.Boxes().size(), 0u);
  st.controls.ClearBoxes();
  st.controls.QueueFileChoice(tooLarge);
  st.station->SendFile2Click();
  EXPECT_EQ(st.controls.Boxes()[0].text, "File too large to send: " + tooLarge +
                                             "\nThe transmit text takes at most " +
                                             std::to_string(kMaxSendFileBytes) + " characters.");

  st.controls.ClearBoxes();
  st.controls.QueueFileChoice(largest);
  st.station->SendFile2Click();
  EXPECT_EQ(st.controls.TextLength(C::Memo1), kMaxSendFileBytes);
  EXPECT_TRUE(st.controls.Boxes().empty());
}

TEST_F(TransmitControlTest, StartUpLeavesAnEmptyQueueAndTheRampReady) {
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_EQ(s.PhaseCounter, 0.0f);
  for (std::int16_t e : s.ElementQueue) ASSERT_EQ(e, 0);
  EXPECT_FLOAT_EQ(s.BlockRamp[2047], 1.0f);
  EXPECT_EQ(s.SpeedFactor, 1);
}

}  // namespace
}  // namespace tarnwick
