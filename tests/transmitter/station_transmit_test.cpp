// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fakes/fake_station.h"
#include "transmitter/element_queue.h"

namespace tarnwick {
namespace {

using testing::FakeStation;

// The elements a text goes out as on an empty queue, with the extra element at the end.
std::vector<std::int16_t> ElementsOf(const std::string& text, int speed = 1) {
  auto s = std::make_unique<StationState>();
  s->SpeedFactor = speed;
  for (char c : text) AppendGlyph(*s, static_cast<unsigned char>(c));
  return std::vector<std::int16_t>(s->ElementQueue.begin() + 1,
                                   s->ElementQueue.begin() + s->QueueCount + 1);
}

class StationTransmitTest : public ::testing::Test {
 protected:
  void SetUp() override { st.Start(); }
  void Type(const std::string& text) { st.controls.InsertText(Component::Memo1, text); }
  // Played block `index`, counted from the first block ever played.
  std::vector<std::int16_t> Block(int index) const {
    const std::vector<std::int16_t> all = st.playback.Played();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(index) * kBlockLength;
    return std::vector<std::int16_t>(first, first + kBlockLength);
  }
  // Plays blocks until the key line is down, within one character's worth.
  void PlayUntilKeyed() {
    for (int i = 0; i < 120 && !st.serial.dtr; ++i) ASSERT_TRUE(st.PlayOneBlock());
    ASSERT_TRUE(st.serial.dtr);
  }
  static bool IsSilent(const std::vector<std::int16_t>& block) {
    return std::all_of(block.begin(), block.end(), [](std::int16_t v) { return v == 0; });
  }

  FakeStation st;
  StationState& s = st.State();
};

TEST_F(StationTransmitTest, ACharacterGoesOutBlockByBlockWithPttAndKeyLine) {
  Type("I");
  st.station->Button4Click();
  EXPECT_TRUE(st.serial.rts);
  const std::vector<std::int16_t> elements = ElementsOf("I");
  ASSERT_EQ(elements.size(), 71u);  // 5 columns of 14, then the extra element

  // The refill k builds block k + 1: blocks 0 and 1 are Tx ON's silence, block 2 the first
  // refill's, which takes the character; element e goes out in block e + 3.
  const int refills = 2 + static_cast<int>(elements.size()) + 1;
  for (int k = 1; k <= refills; ++k) {
    ASSERT_TRUE(st.PlayOneBlock()) << k;
    EXPECT_TRUE(st.serial.rts) << k;
    if (k >= 2 && k - 2 < static_cast<int>(elements.size())) {
      // The key line follows the element of the block just built, one block ahead of the
      // block on air.
      EXPECT_EQ(st.serial.dtr, elements[static_cast<std::size_t>(k - 2)] == 1) << k;
    }
  }
  ASSERT_EQ(st.playback.BlocksPlayed(), refills);
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(IsSilent(Block(b))) << b;
  for (std::size_t e = 0; e + 2 < elements.size(); ++e) {
    const std::vector<std::int16_t> block = Block(static_cast<int>(e) + 3);
    EXPECT_EQ(IsSilent(block), elements[e] == 0) << "element " << e;
    EXPECT_LE(std::abs(*std::max_element(block.begin(), block.end(),
                                         [](auto a, auto b) { return std::abs(a) < std::abs(b); })),
              30000);
  }
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_EQ(st.controls.Text(Component::Edit1), "0");

  st.station->Button5Click();
  EXPECT_FALSE(st.serial.rts);
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_TRUE(st.controls.IsEnabled(Component::Button4));
  EXPECT_FALSE(st.controls.IsEnabled(Component::Button5));
  EXPECT_FALSE(st.PlayOneBlock()) << "playback is paused";
}

TEST_F(StationTransmitTest, ASecondTransmissionStartsWithSilenceNotTheRemainsOfTheFirst) {
  Type("EEE");
  st.station->Button4Click();
  for (int i = 0; i < 24; ++i) st.PlayOneBlock();
  ASSERT_FALSE(IsSilent(Block(23))) << "the first transmission was sending tone";
  st.station->Button5Click();
  st.station->Button4Click();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(st.PlayOneBlock());
  for (int b = 24; b < 27; ++b) EXPECT_TRUE(IsSilent(Block(b))) << b;
  EXPECT_EQ(st.controls.Text(Component::Memo1), "E") << "the text left over is sent next";
}

// A transmitter keyed on DTR went on sending a carrier after Tx OFF when the Tx OFF came
// during a tone element: the key line was left on.
TEST_F(StationTransmitTest, TxOffDuringAToneElementReleasesTheKeyLine) {
  Type("I");
  st.station->Button4Click();
  PlayUntilKeyed();
  st.serial.log.clear();
  st.station->Button5Click();
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_FALSE(s.KeyLineOn);
  EXPECT_EQ(st.serial.log, (std::vector<std::string>{"dtr off", "rts off"}))
      << "the key goes up before PTT";

  // The next transmission keys the line again with its first tone element.
  Type("I");
  st.station->Button4Click();
  PlayUntilKeyed();
  EXPECT_TRUE(s.KeyLineOn);
}

// A port given up in the middle of a tone element (the port word changed to "NONE") goes with
// both lines low at once, instead of staying open with the key line down until Tx OFF.
TEST_F(StationTransmitTest, APortGivenUpDuringAToneElementGoesWithBothLinesLow) {
  Type("I");
  st.station->Button4Click();
  PlayUntilKeyed();
  ASSERT_TRUE(st.serial.dtr);
  s.PttPort = "NONE";
  st.station->Ptt().ReopenPttPort();
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_FALSE(st.serial.rts);
  EXPECT_EQ(st.serial.openPort, "");
  st.serial.log.clear();
  for (int i = 0; i < 20; ++i) st.PlayOneBlock();
  st.station->Button5Click();
  EXPECT_TRUE(st.serial.log.empty()) << "no line is driven without a port";
}

// Tx ON used to empty the queue by its count alone. The elements left in the storage moved
// down one slot per block and came back as the extra element after a later, shorter text: a
// stray tone pixel, with the key line left on.
TEST_F(StationTransmitTest, ElementsDroppedByTxOnNeverComeBackAtTheEndOfALaterText) {
  Type("M");
  st.station->Button4Click();
  for (int i = 0; i < 4; ++i) st.PlayOneBlock();
  ASSERT_GT(s.QueueCount, 100) << "M is still queued";
  st.station->Button5Click();
  Type("-");
  st.station->Button4Click();
  for (std::int16_t e : s.ElementQueue) ASSERT_EQ(e, 0);

  const int before = st.playback.BlocksPlayed();
  const std::vector<std::int16_t> elements = ElementsOf("-");
  const int refills = 2 + static_cast<int>(elements.size()) + 1;
  for (int k = 0; k < refills; ++k) ASSERT_TRUE(st.PlayOneBlock());
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_FALSE(st.serial.dtr) << "the key line is up once the text is out";
  EXPECT_FALSE(s.KeyLineOn);
  // The block of the extra element, the last one from the queue, is silent.
  const int lastElementBlock = before + 3 + static_cast<int>(elements.size()) - 1;
  EXPECT_TRUE(IsSilent(Block(lastElementBlock)));
}

TEST_F(StationTransmitTest, ATxOnOverARunningToneReleasesTheKeyLineWithTheDroppedQueue) {
  Type("I");
  st.station->Button4Click();
  PlayUntilKeyed();
  // A beacon that starts now runs Tx ON over the running transmission.
  st.station->Transmit().TxOn();
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_TRUE(st.serial.rts);
}

// A buffer played just before a Tx ON over a running transmission had its refill posted to
// the window's thread, where it ran after the Tx ON: it overwrote one of the two silent lead
// blocks and the new text went out one block early.
TEST_F(StationTransmitTest, ARefillPostedBeforeATxOnOverARunningTransmissionIsDropped) {
  Type("EEE");
  st.station->Button4Click();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(st.PlayOneBlock());
  // The sound system reports a played buffer, but the window is busy: a beacon falls due and
  // replaces the text before the refill gets its turn.
  ASSERT_TRUE(st.playback.PlayOne());
  ASSERT_EQ(st.window.PendingCount(), 1u);
  st.controls.Clear(Component::Memo1);
  Type("I");
  st.station->Transmit().TxOn();
  st.window.RunPending();

  // From here on, exactly as a fresh start: two silent blocks, the first refill's block, then
  // element e in block e + 3.
  const int before = st.playback.BlocksPlayed();
  const std::vector<std::int16_t> elements = ElementsOf("I");
  for (std::size_t k = 0; k < elements.size() + 2; ++k) ASSERT_TRUE(st.PlayOneBlock()) << k;
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(IsSilent(Block(before + b))) << b;
  for (std::size_t e = 0; e + 2 < elements.size(); ++e) {
    EXPECT_EQ(IsSilent(Block(before + static_cast<int>(e) + 3)), elements[e] == 0)
        << "element " << e;
  }
}

// The speed group used to re-open the port, which lowered both lines: the transmission went on
// with the radio unkeyed and the text was used up unheard. The PTT is left as it is.
TEST_F(StationTransmitTest, ASpeedChangeWhileTransmittingLeavesThePttAlone) {
  Type("II");
  st.station->Button4Click();
  PlayUntilKeyed();
  st.serial.log.clear();
  st.controls.SelectItem(Component::RadioGroup1, 1);
  st.station->RadioGroup1Click();
  EXPECT_TRUE(st.serial.log.empty()) << "not closed, not opened, no line changed";
  EXPECT_TRUE(st.serial.rts);
  EXPECT_EQ(st.State().SpeedFactor, 2) << "the new speed is taken";
  PlayUntilKeyed();
  EXPECT_TRUE(st.serial.rts);

  // Received, the same change leaves both lines down.
  st.station->Button5Click();
  st.serial.log.clear();
  st.station->RadioGroup1Click();
  EXPECT_TRUE(st.serial.log.empty());
  EXPECT_FALSE(st.serial.rts);
  EXPECT_FALSE(st.serial.dtr);
}

}  // namespace
}  // namespace tarnwick
