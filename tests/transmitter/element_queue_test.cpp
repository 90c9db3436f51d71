// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/element_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "transmitter/hell_font.h"

namespace tarnwick {
namespace {

class ElementQueueTest : public ::testing::Test {
 protected:
  std::vector<std::int16_t> Slots(int first, int last) const {
    return std::vector<std::int16_t>(s.ElementQueue.begin() + first,
                                     s.ElementQueue.begin() + last + 1);
  }
  // The elements of one column, bottom pixel first.
  static std::vector<std::int16_t> ColumnElements(std::uint32_t word) {
    std::vector<std::int16_t> out;
    for (int k = 0; k < kColumnHeight; ++k) out.push_back((word >> k) & 1u ? 1 : 0);
    return out;
  }

  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  StationState& s = *state;
};

TEST_F(ElementQueueTest, LetterAOnAnEmptyQueueKeepsSlotZeroForTheLastElementSent) {
  s.ElementQueue[0] = 1;  // the element on air last
  AppendGlyph(s, 'A');
  EXPECT_EQ(s.QueueCount, 99);
  EXPECT_EQ(s.ElementQueue[0], 1);
  EXPECT_EQ(Slots(1, 14), std::vector<std::int16_t>(14, 0));
  // Column 03FC from the bottom up: two blank, eight marked, four blank.
  EXPECT_EQ(Slots(15, 28), (std::vector<std::int16_t>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Slots(85, 98), std::vector<std::int16_t>(14, 0));
}

TEST_F(ElementQueueTest, EachMarkedColumnIsRepeatedAtTheSlowerSpeedsButBlankOnesAreNot) {
  struct Case {
    int speed;
    int count;
  };
  for (Case c : {Case{1, 98}, Case{2, 168}, Case{4, 308}}) {
    StationState fresh;
    fresh.SpeedFactor = c.speed;
    AppendGlyph(fresh, 'A');
    EXPECT_EQ(fresh.QueueCount - 1, c.count) << "speed " << c.speed;
  }
  // At speed 2 the element order is: blank, 03FC twice, 0E60 twice, ... blank.
  s.SpeedFactor = 2;
  AppendGlyph(s, 'A');
  std::vector<std::int16_t> expected;
  for (std::uint32_t word : {0x0000u, 0x03FCu, 0x03FCu, 0x0E60u, 0x0E60u, 0x0C60u, 0x0C60u, 0x0E60u,
                             0x0E60u, 0x03FCu, 0x03FCu, 0x0000u}) {
    for (std::int16_t e : ColumnElements(word)) expected.push_back(e);
  }
  EXPECT_EQ(Slots(1, 168), expected);
}

TEST_F(ElementQueueTest, ASpaceIsFortyTwoBlanksAtEverySpeedAndOnAnEmptyQueueStartsAtSlotZero) {
  for (int speed : {1, 2, 4}) {
    StationState fresh;
    fresh.SpeedFactor = speed;
    fresh.ElementQueue.fill(1);
    AppendGlyph(fresh, ' ');
    EXPECT_EQ(fresh.QueueCount, 42) << "speed " << speed;
    for (int i = 0; i < 42; ++i) ASSERT_EQ(fresh.ElementQueue[i], 0) << i;
    EXPECT_EQ(fresh.ElementQueue[42], 1) << "nothing past the space is written";
  }
  // After a character it adds 42 slots to the count.
  AppendGlyph(s, 'I');
  const int before = s.QueueCount;
  AppendGlyph(s, ' ');
  EXPECT_EQ(s.QueueCount, before + 42);
}

TEST_F(ElementQueueTest, TheWidestCharacterAtTheSlowestSpeedStaysInsideTheQueue) {
  s.SpeedFactor = 4;
  s.QueueCount = 28;
  s.ElementQueue.fill(7);  // marks the slots nothing has written
  AppendGlyph(s, 'M');
  EXPECT_EQ(s.QueueCount, 448);
  EXPECT_NE(s.ElementQueue[447], 7);
  for (int i = 448; i < kQueueSlots; ++i) ASSERT_EQ(s.ElementQueue[i], 7) << i;
}

TEST_F(ElementQueueTest, CodesWithoutAGlyphAddNothing) {
  for (int code : {0, 9, 10, 13, 31, 127, 128, 233, 255}) {
    AppendGlyph(s, static_cast<unsigned char>(code));
    EXPECT_EQ(s.QueueCount, 0) << code;
  }
}

TEST_F(ElementQueueTest, SmallNDiffersFromCapitalNAndSmallAMatchesCapitalA) {
  auto elements = [](unsigned char c) {
    StationState fresh;
    AppendGlyph(fresh, c);
    return std::vector<std::int16_t>(fresh.ElementQueue.begin(),
                                     fresh.ElementQueue.begin() + fresh.QueueCount);
  };
  EXPECT_NE(elements('n'), elements('N'));
  EXPECT_EQ(elements('n').size(), elements('N').size());
  EXPECT_EQ(elements('a'), elements('A'));
}

TEST(SpeedFactorTest, TheSpeedItemsGiveOneTwoAndFourAndNoSelectionKeepsTheFactor) {
  EXPECT_EQ(SpeedFactorFor(0, 4), 1);
  EXPECT_EQ(SpeedFactorFor(1, 1), 2);
  EXPECT_EQ(SpeedFactorFor(2, 1), 4);
  EXPECT_EQ(SpeedFactorFor(-1, 2), 2);
  EXPECT_EQ(SpeedFactorFor(3, 4), 4);
}

}  // namespace
}  // namespace tarnwick
