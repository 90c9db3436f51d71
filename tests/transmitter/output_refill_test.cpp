// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using Log = std::vector<std::string>;

// A station transmitting, with the queue set by hand and each refill run directly.
class OutputRefillTest : public ::testing::Test {
 protected:
  explicit OutputRefillTest(const std::string& config = "G4ABC COM1") : st(config) {}
  void SetUp() override {
    st.Start();
    tx.TxOn();
    st.serial.log.clear();
  }
  void Queue(std::initializer_list<std::int16_t> elements) {
    int i = 0;
    for (std::int16_t e : elements) s.ElementQueue[static_cast<std::size_t>(i++)] = e;
    s.QueueCount = i;
  }
  std::string Edit1() const { return st.controls.Text(Component::Edit1); }
  bool Silent(int index) {
    for (std::int16_t v : st.station->Streams().PlaybackBuffer(index)) {
      if (v != 0) return false;
    }
    return true;
  }

  FakeStation st;
  StationState& s = st.State();
  Transmitter& tx = st.station->Transmit();
};

TEST_F(OutputRefillTest, Edit1ShowsTheCountBeforeTheBlockTakesItsElement) {
  Queue({0, 1, 0});
  tx.RefillOutputBlock(0);
  EXPECT_EQ(Edit1(), "3");
  tx.RefillOutputBlock(1);
  tx.RefillOutputBlock(0);
  EXPECT_EQ(Edit1(), "1") << "the extra element at the end";
  tx.RefillOutputBlock(1);
  EXPECT_EQ(Edit1(), "0");
}

TEST_F(OutputRefillTest, TheBlockGoesIntoTheBufferItWasAskedForAndBackIntoTheQueue) {
  Queue({0, 1, 0});
  s.QueueCount = 40;  // no fetch
  tx.RefillOutputBlock(1);
  EXPECT_FALSE(Silent(1));
  EXPECT_TRUE(Silent(0));
  EXPECT_EQ(st.playback.QueuedIndexes(), (std::vector<int>{0, 1}));
}

TEST_F(OutputRefillTest, ARunOfToneKeysTheLineOnceAtItsStartAndOnceAtItsEnd) {
  Queue({0, 1, 1, 1, 0, 0, 1, 0});
  for (int i = 0; i < 7; ++i) tx.RefillOutputBlock(i % 2);
  EXPECT_EQ(st.serial.log, (Log{"dtr on", "dtr off", "dtr on", "dtr off"}));
}

TEST_F(OutputRefillTest, TheNextCharacterIsTakenOnlyOnceTheQueueIsDownTo28) {
  st.controls.InsertText(Component::Memo1, "EE");
  s.QueueCount = 30;
  tx.RefillOutputBlock(0);  // 30 -> 29
  EXPECT_EQ(st.controls.Text(Component::Memo1), "EE");
  tx.RefillOutputBlock(1);  // 29 -> 28, then E is appended at 28
  EXPECT_EQ(st.controls.Text(Component::Memo1), "E");
  EXPECT_EQ(s.QueueCount, 28 + 98);
}

TEST_F(OutputRefillTest, TheTuneRunsFiftyBlocksAndEndsWithTheButtonsOfTuneUpOff) {
  Queue({0, 1, 0});
  tx.Button1Click();
  st.controls.GiveFocus(Component::Button2);
  for (int block = 1; block <= 50; ++block) {
    ASSERT_TRUE(s.TuneActive) << block;
    tx.RefillOutputBlock(block % 2);
    EXPECT_FALSE(Silent(block % 2));
  }
  EXPECT_FALSE(s.TuneActive);
  EXPECT_TRUE(st.serial.log.empty()) << "the key line rests while tuning";
  EXPECT_EQ(s.QueueCount, 3) << "the queue rests while tuning";
  using C = Component;
  for (C c : {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7}) {
    EXPECT_TRUE(st.controls.IsEnabled(c)) << NameOf(c);
  }
  for (C c : {C::Button2, C::Button4}) EXPECT_FALSE(st.controls.IsEnabled(c)) << NameOf(c);
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);
  tx.RefillOutputBlock(1);
  EXPECT_EQ(s.QueueCount, 2) << "the queue moves again after the tune";
}

TEST_F(OutputRefillTest, TheEndOfTheIdentAudioGivesTheButtonsBackAndTextIsStillTaken) {
  st.controls.InsertText(Component::Memo1, "AB");
  s.IdentAudioActive = true;
  s.IdentBlockIndex = 0;
  s.IdentLastBlock = 14;
  using C = Component;
  for (C c : {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7}) {
    st.controls.SetEnabled(c, false);
  }
  for (int block = 0; block < 15; ++block) tx.RefillOutputBlock(block % 2);
  EXPECT_FALSE(s.IdentAudioActive);
  EXPECT_EQ(st.controls.Text(Component::Memo1), "B") << "A was taken while the ident played";
  for (C c : {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7}) {
    EXPECT_TRUE(st.controls.IsEnabled(c)) << NameOf(c);
  }
  EXPECT_EQ(st.controls.FocusedControl(), C::Memo1);
}

class OutputRefillWithoutPortTest : public OutputRefillTest {
 protected:
  OutputRefillWithoutPortTest() : OutputRefillTest("G4ABC NONE") {}
};

TEST_F(OutputRefillWithoutPortTest, NoLineIsDrivenWhenThePortIsNone) {
  Queue({0, 1, 1, 0, 1, 0});
  for (int i = 0; i < 6; ++i) tx.RefillOutputBlock(i % 2);
  EXPECT_TRUE(st.serial.log.empty());
  EXPECT_FALSE(s.KeyLineOn);
}

}  // namespace
}  // namespace tarnwick
