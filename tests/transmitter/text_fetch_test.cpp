// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/fake_station.h"
#include "transmitter/element_queue.h"

namespace tarnwick {
namespace {

using testing::FakeStation;

class TextFetchTest : public ::testing::Test {
 protected:
  void SetUp() override { st.Start(); }
  void Type(const std::string& text) { st.controls.InsertText(Component::Memo1, text); }
  std::string Memo1() const { return st.controls.Text(Component::Memo1); }

  FakeStation st;
  StationState& s = st.State();
  Transmitter& tx = st.station->Transmit();
};

TEST_F(TextFetchTest, EachFetchCutsTheFirstCharacterAndPutsTheCaretAtTheEnd) {
  Type("HELLO");
  st.controls.SetCaret(Component::Memo1, 2);  // the operator is typing in the middle
  tx.FetchNextCharacter();
  EXPECT_EQ(Memo1(), "ELLO");
  EXPECT_EQ(st.controls.Caret(Component::Memo1), 4);
  EXPECT_EQ(st.controls.SelectionLength(Component::Memo1), 0);
  EXPECT_EQ(s.QueueCount, 99) << "H is two blank and five marked columns";
}

TEST_F(TextFetchTest, LineBreaksAndCharactersWithoutAGlyphAreTakenOutAndAddNothing) {
  Type("A\n\t\x7F\xE9\rB");
  tx.FetchNextCharacter();
  const int afterA = s.QueueCount;
  for (int i = 0; i < 5; ++i) {
    tx.FetchNextCharacter();
    EXPECT_EQ(s.QueueCount, afterA) << "fetch " << i;
  }
  EXPECT_EQ(Memo1(), "B");
  tx.FetchNextCharacter();
  // B follows A directly: no gap where the line break stood.
  auto fresh = std::make_unique<StationState>();
  AppendGlyph(*fresh, 'A');
  AppendGlyph(*fresh, 'B');
  EXPECT_EQ(s.QueueCount, fresh->QueueCount);
  EXPECT_EQ(s.ElementQueue, fresh->ElementQueue);
}

// What the window shows as sent: the last characters taken, in order, those without a glyph
// left out; a new transmission starts afresh.
TEST_F(TextFetchTest, TheLastCharactersTakenAreKeptInSendingOrder) {
  Type("CQ\nCQ DE G4ABC G4ABC K");
  for (int i = 0; i < 24; ++i) {
    tx.FetchNextCharacter();
    s.QueueCount = 0;  // sent: the queue takes the next character from the start again
  }
  ASSERT_EQ(Memo1(), "");
  EXPECT_EQ(tx.RecentlyTaken(), "DE G4ABC G4ABC K");  // the newest 16 of the 21 with a glyph
  Type("VVV");
  st.station->Button4Click();
  EXPECT_EQ(tx.RecentlyTaken(), "");
  tx.FetchNextCharacter();
  EXPECT_EQ(tx.RecentlyTaken(), "V");
}

TEST_F(TextFetchTest, AnEmptyTextEndsARunningBeaconOnceAndOnlyOnce) {
  int identsStarted = 0;
  tx.SetIdentStarter([&] { ++identsStarted; });
  s.BeaconActive = true;
  s.BeaconStopArmed = true;
  tx.FetchNextCharacter();
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_EQ(identsStarted, 1);
  EXPECT_TRUE(st.controls.IsEnabled(Component::Timer5));

  st.controls.SetEnabled(Component::Timer5, false);
  tx.FetchNextCharacter();
  EXPECT_EQ(identsStarted, 1);
  EXPECT_FALSE(st.controls.IsEnabled(Component::Timer5));
  EXPECT_EQ(s.QueueCount, 0);
}

// The text runs out of the box while the last character's final columns are still queued: the
// closing ident waits for them, or it would go out in the middle of the character and leave
// them to follow the Morse, or to be cut off by the Tx OFF.
TEST_F(TextFetchTest, ABeaconEndsOnlyWhenItsLastCharacterHasGoneOut) {
  int identsStarted = 0;
  tx.SetIdentStarter([&] { ++identsStarted; });
  Type("E");
  s.BeaconActive = true;
  tx.FetchNextCharacter();
  ASSERT_GT(s.QueueCount, kFetchThreshold);
  while (s.QueueCount > 0) {
    tx.FetchNextCharacter();
    EXPECT_TRUE(s.BeaconActive) << "with " << s.QueueCount << " elements still queued";
    --s.QueueCount;  // one element goes out
  }
  EXPECT_EQ(identsStarted, 0);
  tx.FetchNextCharacter();
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_EQ(identsStarted, 1);
  EXPECT_TRUE(st.controls.IsEnabled(Component::Timer5));
}

TEST_F(TextFetchTest, AnEmptyTextWithoutABeaconDoesNothing) {
  tx.FetchNextCharacter();
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_FALSE(st.controls.IsEnabled(Component::Timer5));
}

TEST_F(TextFetchTest, ABeaconWithNoIdentYetStillEndsAndArmsTheDelayedTxOff) {
  s.BeaconActive = true;
  tx.FetchNextCharacter();
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_TRUE(st.controls.IsEnabled(Component::Timer5));
}

// The speed group sets the factor and leaves the port, and both its lines, as they are.
TEST_F(TextFetchTest, TheSpeedGroupSetsTheFactorAndLeavesThePortAlone) {
  struct Case {
    int item;
    int factor;
  };
  for (Case c : {Case{2, 4}, Case{1, 2}, Case{-1, 2}, Case{0, 1}}) {
    st.controls.SelectItem(Component::RadioGroup1, c.item);
    st.station->Transmit().TxOn();  // PTT on, which a re-open would switch off
    s.KeyLineOn = true;
    st.serial.dtr = true;
    st.serial.log.clear();
    st.controls.GiveFocus(Component::Button4);
    st.station->RadioGroup1Click();
    EXPECT_EQ(s.SpeedFactor, c.factor) << "item " << c.item;
    EXPECT_EQ(st.serial.log, std::vector<std::string>{}) << "no close, open or line change";
    EXPECT_TRUE(st.serial.rts);
    EXPECT_TRUE(st.serial.dtr);
    EXPECT_TRUE(s.KeyLineOn);
    EXPECT_EQ(st.controls.FocusedControl(), Component::Memo1);
  }
}

}  // namespace
}  // namespace tarnwick
