// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a source of messages leaves on stderr: repeats written once and counted, floods
// beyond the limits counted, and every count told, in order with the lines around it.
#include "process/stderr/message_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using Clock = MessageFilter::Clock;
using Lines = std::vector<std::string>;

// PortAudio's ALSA host on a sink that went away, at every try.
const std::string kAlsa1 =
    "Expression 'ret' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1736";
const std::string kAlsa2 =
    "Expression 'AlsaOpen( hostApi, parameters, streamDir, &pcm )' failed in "
    "'src/hostapi/alsa/pa_linux_alsa.c', line: 1904";
const std::string kAlsa3 =
    "Expression 'PaAlsaStreamComponent_Initialize( &self->capture, alsaApi, inParams, "
    "StreamDirection_In, NULL != callback )' failed in 'src/hostapi/alsa/pa_linux_alsa.c', "
    "line: 2171";

class Filter {
 public:
  explicit Filter(LineLimits limits = {100, 10}) : filter_("the libraries", limits) {}
  // Each line said `apart` after the one before.
  void Say(const Lines& lines, Clock::duration apart = 1ms) {
    for (const std::string& line : lines) {
      filter_.Take(line + "\n", now_, out_);
      now_ += apart;
    }
  }
  void Wait(Clock::duration time) {
    now_ += time;
    filter_.Tick(now_, out_);
  }
  MessageFilter& Raw() { return filter_; }
  Clock::time_point Now() const { return now_; }
  Lines& Out() { return out_; }
  Lines Finished() {
    filter_.Finish(now_, out_);
    return out_;
  }

 private:
  MessageFilter filter_;
  Clock::time_point now_{};
  Lines out_;
};

Lines Times(const Lines& lines, int times) {
  Lines all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// As a reader that falls behind a library's loop sees it: now and then a line lost.
Lines WithLost(Lines lines, std::size_t every) {
  for (std::size_t i = every; i < lines.size(); i += every - 1) lines.erase(lines.begin() + i);
  return lines;
}

struct RepeatCase {
  const char* name;
  Lines said;
  Lines written;
};

void PrintTo(const RepeatCase& repeat, std::ostream* out) {
  *out << repeat.name;
}

class RepeatsTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatsTest, WrittenOnceAndCounted) {
  Filter filter;
  filter.Say(GetParam().said);
  EXPECT_EQ(filter.Finished(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RepeatsTest,
    testing::Values(
        RepeatCase{
            "DifferentLinesPassInOrder", {"a", "b", "c", "b", "d"}, {"a", "b", "c", "b", "d"}},
        RepeatCase{"OneLineAgainAndAgain",
                   Times({"x"}, 5),
                   {"x", "tarnwick: left out 4 repeats of the line \"x\""}},
        RepeatCase{"OneRepeatIsCountedAsOne",
                   {"x", "x", "y"},
                   {"x", "tarnwick: left out 1 repeat of the line \"x\"", "y"}},
        RepeatCase{"PortAudiosThreeLines",
                   Times({kAlsa1, kAlsa2, kAlsa3}, 1000),
                   {kAlsa1, kAlsa2, kAlsa3,
                    "tarnwick: left out 2997 lines repeating the cycle of 3 lines that begins \"" +
                        kAlsa1.substr(0, 100) + "\""}},
        // 3000 lines, every 50th of them lost: 2941 said.
        RepeatCase{"PortAudiosThreeLinesWithSomeLost",
                   WithLost(Times({kAlsa1, kAlsa2, kAlsa3}, 1000), 50),
                   {kAlsa1, kAlsa2, kAlsa3,
                    "tarnwick: left out 2938 lines repeating the cycle of 3 lines that begins \"" +
                        kAlsa1 + "\""}},
        // A line that merely comes back is no cycle until the whole cycle has come round again.
        RepeatCase{"CycleBrokenBeforeItsSecondRound",
                   {"a", "b", "c", "a", "b", "d"},
                   {"a", "b", "c", "a", "b", "d"}},
        RepeatCase{"LineBackAfterAnother", {"a", "b", "a", "c"}, {"a", "b", "a", "c"}},
        // Two alike lines in a cycle of three: taken first for a line repeated, then for the
        // three once they have come round again.
        RepeatCase{"CycleWithARepeatInside",
                   Times({"a", "a", "b"}, 4),
                   {"a", "tarnwick: left out 1 repeat of the line \"a\"", "b",
                    "tarnwick: left out 9 lines repeating the cycle of 3 lines that begins \"a\""}},
        RepeatCase{
            "CycleEndsAtADifferentLine",
            {"a", "b", "a", "b", "a", "b", "a", "c"},
            {"a", "b",
             "tarnwick: left out 5 lines repeating the cycle of 2 lines that begins \"a\"", "c"}}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

TEST(MessageFilterTest, LinesAreMadeOfPiecesAndEndAtTheEnd) {
  Filter filter;
  const Clock::time_point t{};
  filter.Raw().Take("first li", t, filter.Out());
  filter.Raw().Take("ne\nsecond line\nno end", t, filter.Out());
  EXPECT_EQ(filter.Finished(), (Lines{"first line", "second line", "no end"}));
}

TEST(MessageFilterTest, ALineWithoutEndIsCut) {
  Filter filter;
  const std::string endless(5 * MessageFilter::kLongestLine, 'z');
  filter.Raw().Take(endless, Clock::time_point{}, filter.Out());
  filter.Raw().Take(endless + "\nnext\n", Clock::time_point{}, filter.Out());
  EXPECT_EQ(filter.Finished(),
            (Lines{std::string(MessageFilter::kLongestLine, 'z') + " [cut]", "next"}));
}

TEST(MessageFilterTest, ARepeatGoingOnIsCountedEveryMinute) {
  Filter filter;
  // Once a second for two and a half minutes.
  filter.Say(Times({"x"}, 150), 1s);
  const Lines out = filter.Finished();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "x");
  EXPECT_EQ(out[1], "tarnwick: left out 60 repeats of the line \"x\" in the last minute");
  EXPECT_EQ(out[2], "tarnwick: left out 60 repeats of the line \"x\" in the last minute");
  EXPECT_EQ(out[3], "tarnwick: left out 29 repeats of the line \"x\"");
}

TEST(MessageFilterTest, TheSameLineLongAfterIsNewsAgain) {
  Filter filter;
  filter.Say({"Cannot save the pictures"});
  filter.Wait(RepeatCollapse::kRepeatWithin + 1s);
  filter.Say({"Cannot save the pictures"});
  EXPECT_EQ(filter.Finished(), (Lines{"Cannot save the pictures", "Cannot save the pictures"}));
}

TEST(MessageFilterTest, ALineHeldAsAPossibleRepeatIsWrittenWhenNothingFollows) {
  Filter filter;
  filter.Say({"a", "b", "a"});
  EXPECT_EQ(filter.Out(), (Lines{"a", "b"}));
  filter.Wait(RepeatCollapse::kHoldAtMost + 1ms);
  EXPECT_EQ(filter.Out(), (Lines{"a", "b", "a"}));
}

TEST(MessageFilterTest, AFloodOfDifferentLinesIsCountedBeyondTheLimits) {
  Filter filter(LineLimits{100, 10});
  Lines flood;
  for (int i = 0; i < 150; ++i) flood.push_back("underrun " + std::to_string(i));
  filter.Say(flood, 0ms);
  ASSERT_EQ(filter.Out().size(), 100u);
  EXPECT_EQ(filter.Out().back(), "underrun 99");
  filter.Wait(LineBudget::kTellEvery);
  ASSERT_EQ(filter.Out().size(), 101u);
  EXPECT_EQ(filter.Out().back(),
            "tarnwick: left out 50 lines from the libraries in the last minute: after the first "
            "100, 10 a minute are written");
  // A minute on, ten more have room.
  filter.Say(flood, 0ms);
  const Lines out = filter.Finished();
  ASSERT_EQ(out.size(), 112u);
  EXPECT_EQ(out[101], "underrun 0");
  EXPECT_EQ(out[110], "underrun 9");
  EXPECT_EQ(out[111],
            "tarnwick: left out 140 lines from the libraries before the end: after the first 100, "
            "10 a minute are written");
}

// The reader of the station's stderr sleeps until something is written, unless the filter
// still has something to say in its own time: a line held back, a cycle going on, a count.
TEST(MessageFilterTest, NothingToSayInItsOwnTimeOnceAllIsWrittenAndTold) {
  Filter filter;
  EXPECT_FALSE(filter.Raw().Waiting());
  filter.Say({"Audio input lost"});
  EXPECT_FALSE(filter.Raw().Waiting()) << "a line written at once leaves nothing";
  filter.Say({"a", "b", "a"});
  EXPECT_TRUE(filter.Raw().Waiting()) << "a line held back as a possible repeat";
  filter.Wait(RepeatCollapse::kHoldAtMost + 1ms);
  EXPECT_FALSE(filter.Raw().Waiting());
  filter.Say(Times({kAlsa1, kAlsa2, kAlsa3}, 3));
  EXPECT_TRUE(filter.Raw().Waiting()) << "a cycle going on";
  filter.Wait(RepeatCollapse::kRepeatWithin + 1s);
  filter.Wait(LineBudget::kTellEvery);
  EXPECT_FALSE(filter.Raw().Waiting()) << "the cycle over and told";

  Filter small(LineLimits{1, 10});
  small.Say({"underrun 1", "underrun 2"});
  EXPECT_TRUE(small.Raw().Waiting()) << "a line left out, to be told";
  small.Wait(LineBudget::kTellEvery);
  EXPECT_FALSE(small.Raw().Waiting());
}

}  // namespace
}  // namespace tarnwick::app
