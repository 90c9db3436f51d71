// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule on its own: the date/time panel's checks, the status strip, the beacon text and
// the poll, with the window in memory, a clock the test sets, and actions that only note
// themselves.
#include "schedule/schedule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_controls.h"

namespace tarnwick {
namespace {

using C = Component;

class ScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = {2026, 3, 28, 21, 30, 17};
    schedule.SetActions(ScheduleActions{
        .startRecording =
            [this] {
              log.push_back("start recording");
              s.RecordingActive = true;
            },
        .stopRecording =
            [this] {
              log.push_back("stop recording");
              s.RecordingActive = false;
            },
        .txOn =
            [this] {
              log.push_back("tx on");
              s.TxActive = true;
            },
        .startIdent = [this] { log.push_back("ident"); },
    });
  }

  // Chooses the slot's menu command and, when the panel opens, types the entry and presses OK.
  void Enter(int slot, LocalDateTime at) {
    switch (slot) {
      case 1:
        schedule.SetUpRecording1Click();
        break;
      case 2:
        schedule.SetUpRecordingStopTime1Click();
        break;
      case 3:
        schedule.SetUPBeaconStartTime1Click();
        break;
      case 4:
        schedule.SetUpBeaconStopTime1Click();
        break;
    }
    TypeEntry(std::to_string(at.day), std::to_string(at.month), std::to_string(at.year),
              std::to_string(at.hour), std::to_string(at.minute));
    schedule.BitBtn4Click();
  }
  void TypeEntry(const std::string& day, const std::string& month, const std::string& year,
                 const std::string& hour, const std::string& minute) {
    const std::pair<C, const std::string*> boxes[] = {{C::Edit4, &day},
                                                      {C::Edit5, &month},
                                                      {C::Edit6, &year},
                                                      {C::Edit7, &hour},
                                                      {C::Edit8, &minute}};
    for (auto [box, text] : boxes) {
      controls.Clear(box);
      controls.InsertText(box, *text);
    }
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : controls.Boxes()) {
      EXPECT_EQ(box.title, "Halvaren Tarnwick Program");
      texts.push_back(box.text);
    }
    return texts;
  }
  bool Shown(C c) const { return controls.IsVisible(c) && controls.IsEnabled(c); }
  // The window's 10 s timer, for `seconds` of simulated time.
  void Run(int seconds) {
    for (int t = 0; t < seconds; t += 10) {
      clock.Advance(10);
      if (controls.IsEnabled(C::Timer4)) schedule.Timer4Timer();
    }
  }

  testing::FakeControls controls;
  testing::FakeClock clock;
  PlainDateTimeFormat format;
  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  StationState& s = *state;
  Schedule schedule{s, controls, clock, format};
  std::vector<std::string> log;
};

TEST_F(ScheduleTest, EachMenuCommandOpensThePanelForItsSlot) {
  s.RecordStartArmed = true;  // the recording stop needs a start
  struct Case {
    void (Schedule::*command)();
    int slot;
    const char* title;
  };
  for (Case c : {Case{&Schedule::SetUpRecording1Click, 1, "SETUP RECORDING START"},
                 Case{&Schedule::SetUpRecordingStopTime1Click, 2, "SETUP RECORDING STOP"},
                 Case{&Schedule::SetUPBeaconStartTime1Click, 3, "SETUP BEACON START"},
                 Case{&Schedule::SetUpBeaconStopTime1Click, 4, "SETUP BEACON STOP"}}) {
    schedule.BitBtn3Click();
    controls.InsertText(C::Edit4, "12");
    (schedule.*c.command)();
    EXPECT_EQ(s.ScheduleSlot, c.slot);
    EXPECT_EQ(controls.Caption(C::Label36), c.title);
    EXPECT_TRUE(Shown(C::Panel5)) << c.title;
    EXPECT_EQ(controls.Text(C::Edit4), "12") << "the boxes keep their text";
  }
  EXPECT_TRUE(controls.Boxes().empty());
}

TEST_F(ScheduleTest, ARecordingStopNeedsARecordingStartFirst) {
  schedule.SetUpRecordingStopTime1Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error, No Start Time Entered"});
  EXPECT_FALSE(controls.IsVisible(C::Panel5));
  EXPECT_EQ(s.ScheduleSlot, 0);
}

TEST_F(ScheduleTest, AnEntryThatIsNoDateAndTimeIsRefusedWithThePanelLeftAsTyped) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* hour;
    const char* minute;
  };
  for (Case c : {Case{"1", "13", "2027", "12", "00"}, Case{"0", "1", "2027", "12", "00"},
                 Case{"1", "1", "2027", "24", "00"}, Case{"", "1", "2027", "12", "00"},
                 Case{"1", "", "2027", "12", "00"}, Case{"29", "2", "2027", "12", "00"},
                 Case{"1", "1", "", "12", "00"}, Case{"1", "1", "2027", "-1", "00"}}) {
    controls.ClearBoxes();
    schedule.SetUpRecording1Click();
    TypeEntry(c.day, c.month, c.year, c.hour, c.minute);
    schedule.BitBtn4Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error in Date/Time Entry"})
        << c.day << "/" << c.month << " " << c.hour;
    EXPECT_TRUE(Shown(C::Panel5));
    EXPECT_EQ(controls.Text(C::Edit4), c.day);
    EXPECT_FALSE(controls.IsVisible(C::Panel6)) << "refused before the strip opens";
    EXPECT_FALSE(s.RecordStartArmed);
  }
}

TEST_F(ScheduleTest, AStartWithinTheCurrentMinuteIsRefusedAndTheNextMinuteIsTheEarliest) {
  Enter(1, {2026, 3, 28, 21, 30, 0});  // now is 21:30:17
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error, Date Before Current"});
  EXPECT_TRUE(Shown(C::Panel5));
  EXPECT_TRUE(Shown(C::Panel6));
  EXPECT_FALSE(s.RecordStartArmed);
  EXPECT_FALSE(controls.IsEnabled(C::Timer4));
  EXPECT_EQ(controls.Text(C::Edit9), "");

  controls.ClearBoxes();
  schedule.BitBtn3Click();
  Enter(1, {2026, 3, 28, 21, 31, 0});
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(s.RecordStartArmed);
  EXPECT_EQ(s.RecordStartTime, (LocalDateTime{2026, 3, 28, 21, 31, 0}));
  EXPECT_TRUE(controls.IsEnabled(C::Timer4));
  EXPECT_EQ(controls.Text(C::Edit9), "21:31 Sat Mar 28 2026");
  EXPECT_FALSE(controls.IsVisible(C::Panel5));
  EXPECT_TRUE(Shown(C::Panel6));
  for (C box : {C::Edit4, C::Edit5, C::Edit6, C::Edit7, C::Edit8}) {
    EXPECT_EQ(controls.Text(box), "") << NameOf(box);
  }
  EXPECT_EQ(controls.FocusedControl(), C::Memo1);
}

TEST_F(ScheduleTest, AStopIsComparedWithItsStartOnly) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 22, 0, 0});
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error, Time is Before Start"});
  EXPECT_FALSE(s.RecordStopArmed);
  EXPECT_TRUE(Shown(C::Panel5));
  EXPECT_EQ(controls.Text(C::Edit10), "") << "a refused stop is not shown";

  // The beacon stop needs no start: any valid time is later than the zero time, even one
  // already past, which then acts at the next poll.
  controls.ClearBoxes();
  Enter(4, {2020, 1, 1, 0, 0, 0});
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(s.BeaconStopArmed);
  EXPECT_EQ(controls.Text(C::Edit12), "00:00 Wed Jan 01 2020");
}

// A refused entry used to become the slot's time before it was checked, so an armed slot
// then acted at the time the operator had just been told was wrong.
TEST_F(ScheduleTest, ARefusedEntryLeavesAnArmedSlotAtItsAcceptedTime) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 23, 0, 0});
  Enter(1, {2026, 3, 28, 21, 0, 0});   // before now: refused
  Enter(2, {2026, 3, 28, 21, 45, 0});  // before the start: refused
  ASSERT_EQ(Messages(), (std::vector<std::string>{"Error, Date Before Current",
                                                  "Error, Time is Before Start"}));
  EXPECT_EQ(s.RecordStartTime, (LocalDateTime{2026, 3, 28, 22, 0, 0}));
  EXPECT_EQ(s.RecordStopTime, (LocalDateTime{2026, 3, 28, 23, 0, 0}));
  Run(25 * 60);
  EXPECT_TRUE(log.empty()) << "nothing acts before 22:00";
  Run(65 * 60);
  EXPECT_EQ(log, (std::vector<std::string>{"start recording", "stop recording"}));
}

// A refused stop's time used to be written into the strip before the check, where it stood
// as if set although it would never act.
TEST_F(ScheduleTest, TheStripShowsTheArmedStopAfterARefusedOne) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 23, 0, 0});
  Enter(3, {2026, 3, 28, 22, 10, 0});
  schedule.BitBtn5Click();
  Enter(4, {2026, 3, 28, 22, 40, 0});
  Enter(2, {2026, 3, 28, 21, 45, 0});
  Enter(4, {2026, 3, 28, 22, 5, 0});
  ASSERT_EQ(Messages(), (std::vector<std::string>{"Error, Time is Before Start",
                                                  "Error, Time is Before Start"}));
  EXPECT_EQ(controls.Text(C::Edit10), "23:00 Sat Mar 28 2026");
  EXPECT_EQ(controls.Text(C::Edit12), "22:40 Sat Mar 28 2026");
  EXPECT_EQ(s.RecordStopTime, (LocalDateTime{2026, 3, 28, 23, 0, 0}));
  EXPECT_EQ(s.BeaconStopTime, (LocalDateTime{2026, 3, 28, 22, 40, 0}));
}

// A slot set again shows its new time alone: the strip's box used to keep the text of every
// time it was given, one after the other ("... every 3 min12:10 ..."), and showed the tail of
// that, a time that no longer acts beside the one that does.
TEST_F(ScheduleTest, ASlotSetAgainShowsItsNewTimeAlone) {
  const struct {
    int slot;
    C box;
    LocalDateTime first;
    LocalDateTime again;
    const char* shown;
  } cases[] = {
      {1, C::Edit9, {2026, 3, 28, 22, 0, 0}, {2026, 3, 28, 22, 5, 0}, "22:05 Sat Mar 28 2026"},
      {2, C::Edit10, {2026, 3, 28, 23, 0, 0}, {2026, 3, 28, 23, 5, 0}, "23:05 Sat Mar 28 2026"},
      {3, C::Edit11, {2026, 3, 28, 22, 10, 0}, {2026, 3, 28, 22, 20, 0}, "22:20 Sat Mar 28 2026"},
      {4, C::Edit12, {2026, 3, 28, 23, 10, 0}, {2026, 3, 28, 23, 20, 0}, "23:20 Sat Mar 28 2026"},
  };
  for (const auto& c : cases) {
    Enter(c.slot, c.first);
    if (c.slot == 3) {
      controls.InsertText(C::Edit14, "3");
      schedule.BitBtn5Click();
      ASSERT_EQ(controls.Text(C::Edit11), "22:10 Sat Mar 28 2026 every 3 min");
    }
    Enter(c.slot, c.again);
    EXPECT_EQ(controls.Text(c.box), c.shown) << NameOf(c.box);
  }
  EXPECT_TRUE(Messages().empty());
  // The beacon's repeat, given again with its text, follows the new time.
  controls.InsertText(C::Edit14, "3");
  schedule.BitBtn5Click();
  EXPECT_EQ(controls.Text(C::Edit11), "22:20 Sat Mar 28 2026 every 3 min");
}

TEST_F(ScheduleTest, ABeaconStartOpensTheTextPanelWhichKeeps99Characters) {
  Enter(3, {2026, 3, 28, 23, 15, 0});
  EXPECT_TRUE(s.BeaconStartArmed);
  EXPECT_EQ(controls.Text(C::Edit11), "23:15 Sat Mar 28 2026");
  EXPECT_TRUE(Shown(C::Panel7));
  EXPECT_EQ(controls.FocusedControl(), C::Edit13);

  std::string typed(98, 'A');
  typed += "BC";
  controls.InsertText(C::Edit13, typed);
  ASSERT_EQ(controls.Text(C::Edit13), typed) << "the box takes 100 characters";
  schedule.BitBtn5Click();
  EXPECT_EQ(s.BeaconText, typed.substr(0, 99));
  EXPECT_EQ(controls.Text(C::Edit13), "");
  EXPECT_FALSE(controls.IsVisible(C::Panel7));
  EXPECT_FALSE(controls.IsEnabled(C::Panel7));
  EXPECT_EQ(controls.FocusedControl(), C::Memo1);
}

TEST_F(ScheduleTest, TheRepeatBoxTakesWholeMinutesAndTheStripShowsTheRepeat) {
  Enter(3, {2026, 3, 28, 23, 15, 0});
  controls.InsertText(C::Edit13, "CQ");
  controls.InsertText(C::Edit14, "10m");
  schedule.BitBtn5Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error in Repeat Entry"});
  EXPECT_TRUE(Shown(C::Panel7)) << "left open with what was typed";
  EXPECT_EQ(controls.Text(C::Edit13), "CQ");
  EXPECT_EQ(s.BeaconText, "");
  EXPECT_EQ(s.BeaconEveryMinutes, 0);

  controls.Clear(C::Edit14);
  controls.InsertText(C::Edit14, "12345");
  EXPECT_EQ(controls.Text(C::Edit14), "1234") << "the box takes four digits";
  controls.Clear(C::Edit14);
  controls.InsertText(C::Edit14, "15");
  schedule.BitBtn5Click();
  EXPECT_EQ(s.BeaconText, "CQ");
  EXPECT_EQ(s.BeaconEveryMinutes, 15);
  EXPECT_EQ(controls.Text(C::Edit14), "");
  EXPECT_FALSE(Shown(C::Panel7));
  EXPECT_EQ(controls.Text(C::Edit11), "23:15 Sat Mar 28 2026 every 15 min");

  // An empty box sends the next beacon once.
  Enter(3, {2026, 3, 28, 23, 45, 0});
  schedule.BitBtn5Click();
  EXPECT_EQ(s.BeaconEveryMinutes, 0);
}

TEST_F(ScheduleTest, CancelClearsTheBoxesAndChangesNoSlot) {
  schedule.SetUPBeaconStartTime1Click();
  TypeEntry("1", "1", "2027", "12", "00");
  schedule.BitBtn3Click();
  EXPECT_FALSE(controls.IsVisible(C::Panel5));
  EXPECT_FALSE(controls.IsEnabled(C::Panel5));
  EXPECT_EQ(controls.Text(C::Edit6), "");
  EXPECT_FALSE(s.BeaconStartArmed);
  EXPECT_FALSE(controls.IsVisible(C::Panel6));
  EXPECT_EQ(controls.FocusedControl(), C::Memo1);
}

TEST_F(ScheduleTest, EventsDueTogetherActInOrderAndARefusedBeaconLeavesThePollRunning) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(3, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 22, 30, 0});
  Enter(4, {2026, 3, 28, 22, 5, 0});
  Run(30 * 60);  // to 22:00:17
  EXPECT_EQ(log, std::vector<std::string>{"start recording"});
  EXPECT_EQ(controls.Text(C::Edit11), "22:00 Sat Mar 28 2026Cannot Beacon if Recording");
  EXPECT_FALSE(s.BeaconStartArmed);
  EXPECT_FALSE(s.BeaconStopArmed) << "the stop of a beacon that did not start";
  EXPECT_EQ(controls.Text(C::Edit12), "");
  EXPECT_TRUE(controls.IsEnabled(C::Timer4)) << "the recording stop is still armed";

  Run(30 * 60 - 10);  // to the poll that stops the recording
  EXPECT_EQ(log, (std::vector<std::string>{"start recording", "stop recording"}))
      << "the beacon stop finds nothing on the air to close";
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_FALSE(s.RecordStopArmed);
  EXPECT_TRUE(Shown(C::Panel6));
  Run(10);
  EXPECT_FALSE(controls.IsEnabled(C::Timer4)) << "nothing armed: the poll ends";
  EXPECT_FALSE(controls.IsVisible(C::Panel6));
  EXPECT_FALSE(controls.IsEnabled(C::Panel6));
}

TEST_F(ScheduleTest, ABeaconSendsItsTextAndItsStopClosesItWithTheIdent) {
  Enter(3, {2026, 3, 28, 22, 0, 0});
  controls.InsertText(C::Edit13, "VVV DE G4ABC");
  schedule.BitBtn5Click();
  Enter(4, {2026, 3, 28, 22, 10, 0});
  controls.InsertText(C::Memo1, "TEXT OF THE OPERATOR");
  Run(30 * 60);
  EXPECT_EQ(log, std::vector<std::string>{"tx on"});
  EXPECT_EQ(controls.Text(C::Memo1), "VVV DE G4ABC");
  EXPECT_TRUE(s.BeaconActive);
  EXPECT_FALSE(controls.IsEnabled(C::Timer5));

  Run(10 * 60);
  EXPECT_EQ(log, (std::vector<std::string>{"tx on", "ident"}));
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_TRUE(controls.IsEnabled(C::Timer5)) << "Tx OFF follows the ident";
  EXPECT_EQ(controls.Text(C::Memo1), "VVV DE G4ABC") << "a stop leaves the rest of the text";
}

TEST_F(ScheduleTest, ABeaconStopWaitsForAStartToSwitchThePollOn) {
  s.TxActive = true;  // the operator is sending
  Enter(4, {2026, 3, 28, 21, 40, 0});
  Run(60 * 60);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(s.BeaconStopArmed);
  Enter(1, {2026, 3, 29, 1, 0, 0});
  Run(10);
  EXPECT_EQ(log, std::vector<std::string>{"ident"});
  EXPECT_TRUE(controls.IsEnabled(C::Timer5));
}

TEST_F(ScheduleTest, SlotsFallingDueInTheRecordingViewActWhenTheLiveViewReturns) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 23, 20, 0});
  Enter(3, {2026, 3, 28, 22, 0, 0});
  clock.now = {2026, 3, 28, 21, 59, 20};
  s.LiveViewActive = false;
  Run(60);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(controls.IsEnabled(C::Timer4));
  EXPECT_TRUE(s.RecordStartArmed && s.RecordStopArmed && s.BeaconStartArmed);
  s.LiveViewActive = true;
  Run(10);
  EXPECT_EQ(log, (std::vector<std::string>{"start recording"})) << "within the minute";
  EXPECT_EQ(controls.Text(C::Edit11), "22:00 Sat Mar 28 2026Cannot Beacon if Recording");
}

// A start acts on time or not at all. Found more than a minute after its time (the clock put
// right by hours, as on a small computer that boots with its clock behind and then hears the
// network's time; the recording view left open over it; the station held up) it is dropped and
// said so, in the strip and in the log: a recording would empty the recording file for a window
// mostly gone, and a beacon would key up at a time nobody chose. A single start's stop goes
// with it; a series goes on at its next repeat.
TEST_F(ScheduleTest, AStartFoundMoreThanAMinuteLateIsDroppedNotActed) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, LocalDateTime>> slots;
    std::string every;  // the beacon's repeat box
    bool inTheView;     // the recording view open from before the start to just before `stepTo`
    LocalDateTime stepTo;
    std::vector<std::string> acted;
    C strip;
    std::string stripText;
    std::string report;  // empty for none
  };
  const Case cases[] = {
      {"the clock put right into the middle of a recording",
       {{1, {2026, 3, 28, 22, 0, 0}}, {2, {2026, 3, 28, 23, 0, 0}}},
       "",
       false,
       {2026, 3, 28, 22, 30, 4},
       {},
       C::Edit9,
       "22:00 Sat Mar 28 2026 Dropped: Too Late",
       "Recording start 22:00 Sat Mar 28 2026 dropped: the clock read 22:30 Sat Mar 28 2026 when "
       "it came to act, more than a minute after its time; its stop goes with it"},
      {"the clock put right by a day past a beacon",
       {{3, {2026, 3, 28, 22, 0, 0}}},
       "",
       false,
       {2026, 3, 29, 21, 30, 27},
       {},
       C::Edit11,
       "22:00 Sat Mar 28 2026 Dropped: Too Late",
       "Beacon start 22:00 Sat Mar 28 2026 dropped: the clock read 21:30 Sun Mar 29 2026 when it "
       "came to act, more than a minute after its time"},
      {"a series goes on at its next repeat",
       {{3, {2026, 3, 28, 22, 0, 0}}, {4, {2026, 3, 28, 23, 0, 0}}},
       "10",
       false,
       {2026, 3, 28, 22, 25, 3},
       {},
       C::Edit11,
       "22:30 Sat Mar 28 2026 every 10 min (22:00 Dropped: Too Late)",
       "Beacon start 22:00 Sat Mar 28 2026 dropped: the clock read 22:25 Sat Mar 28 2026 when it "
       "came to act, more than a minute after its time"},
      {"the recording view open over a start for five minutes",
       {{1, {2026, 3, 28, 22, 0, 0}}, {2, {2026, 3, 28, 23, 0, 0}}},
       "",
       true,
       {2026, 3, 28, 22, 5, 7},
       {},
       C::Edit9,
       "22:00 Sat Mar 28 2026 Dropped: Too Late",
       "Recording start 22:00 Sat Mar 28 2026 dropped: the clock read 22:05 Sat Mar 28 2026 when "
       "it came to act, more than a minute after its time; its stop goes with it"},
      {"a minute late still acts",
       {{1, {2026, 3, 28, 22, 0, 0}}, {2, {2026, 3, 28, 23, 0, 0}}},
       "",
       false,
       {2026, 3, 28, 22, 1, 0},
       {"start recording"},
       C::Edit9,
       "22:00 Sat Mar 28 2026",
       ""},
      {"a second more does not",
       {{1, {2026, 3, 28, 22, 0, 0}}},
       "",
       false,
       {2026, 3, 28, 22, 1, 1},
       {},
       C::Edit9,
       "22:00 Sat Mar 28 2026 Dropped: Too Late",
       "Recording start 22:00 Sat Mar 28 2026 dropped: the clock read 22:01 Sat Mar 28 2026 when "
       "it came to act, more than a minute after its time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    controls = testing::FakeControls();
    *state = *std::make_unique<StationState>();
    clock.now = {2026, 3, 28, 21, 30, 17};
    for (const auto& [slot, at] : c.slots) {
      Enter(slot, at);
      if (slot == 3) {
        controls.InsertText(C::Edit13, "CQ");
        controls.InsertText(C::Edit14, c.every);
        schedule.BitBtn5Click();
      }
    }
    if (c.inTheView) {
      clock.now = {2026, 3, 28, 21, 59, 0};
      s.LiveViewActive = false;
      Run(6 * 60);
      ASSERT_TRUE(log.empty());
      s.LiveViewActive = true;
    }
    clock.now = c.stepTo;
    schedule.Timer4Timer();
    EXPECT_EQ(log, c.acted);
    EXPECT_EQ(controls.Text(c.strip), c.stripText);
    EXPECT_EQ(controls.Reports(),
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    EXPECT_TRUE(Messages().empty()) << "said in the strip and the log, not in a box";
    if (c.acted.empty() && c.every.empty()) {
      EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed ||
                   s.BeaconStopArmed)
          << "nothing is left to act late";
      EXPECT_EQ(controls.Text(C::Edit10), "") << "the strip shows no time that will not act";
    }
  }
  // The series of the third case, stepped to again, keys at its next repeat on time.
  log.clear();
  *state = *std::make_unique<StationState>();
  controls = testing::FakeControls();
  clock.now = {2026, 3, 28, 21, 30, 17};
  Enter(3, {2026, 3, 28, 22, 0, 0});
  controls.InsertText(C::Edit14, "10");
  schedule.BitBtn5Click();
  clock.now = {2026, 3, 28, 22, 25, 3};
  schedule.Timer4Timer();
  ASSERT_TRUE(log.empty());
  Run(5 * 60);
  EXPECT_EQ(log, std::vector<std::string>{"tx on"});
  EXPECT_EQ(clock.now, (LocalDateTime{2026, 3, 28, 22, 30, 3}));
}

// A start is skipped, with its stop, when the stop has also passed by the time the start
// falls due: the clock stepped forward (a day, or the machine woke from a suspend), the
// recording view stood over both, or summer time skipped the hour they were in. Acted in one
// poll, the recording would empty the file and keep nothing, and the beacon would key up
// only to identify. A start whose stop is still ahead acts as usual.
TEST_F(ScheduleTest, AStartWhoseStopHasAlsoPassedIsSkippedAndSaidSo) {
  struct Case {
    const char* what;
    LocalDateTime enteredAt;
    std::vector<std::pair<int, LocalDateTime>> slots;
    bool liveViewWhileDue;
    LocalDateTime stepTo;  // where the clock reads just before the next poll
    std::vector<std::string> acted;
    int skipped;
  };
  const Case cases[] = {
      {"a day forward with everything armed",
       {2026, 3, 28, 21, 30, 17},
       {{1, {2026, 3, 28, 22, 0, 0}},
        {2, {2026, 3, 28, 22, 30, 0}},
        {3, {2026, 3, 28, 23, 0, 0}},
        {4, {2026, 3, 28, 23, 10, 0}}},
       true,
       {2026, 3, 29, 21, 30, 27},
       {},
       2},
      {"the recording view over a whole recording and a whole beacon",
       {2026, 3, 28, 21, 30, 17},
       {{1, {2026, 3, 28, 22, 0, 0}},
        {2, {2026, 3, 28, 22, 30, 0}},
        {3, {2026, 3, 28, 22, 40, 0}},
        {4, {2026, 3, 28, 22, 50, 0}}},
       false,
       {2026, 3, 28, 23, 0, 7},
       {},
       2},
      {"summer time skips the hour of a whole recording",
       {2026, 3, 29, 1, 30, 17},
       {{1, {2026, 3, 29, 2, 10, 0}}, {2, {2026, 3, 29, 2, 50, 0}}, {3, {2026, 3, 29, 4, 0, 0}}},
       true,
       {2026, 3, 29, 3, 0, 5},
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    controls = testing::FakeControls();
    *state = *std::make_unique<StationState>();
    clock.now = c.enteredAt;
    for (const auto& [slot, at] : c.slots) Enter(slot, at);
    s.LiveViewActive = c.liveViewWhileDue;
    if (!c.liveViewWhileDue) {
      clock.now = {2026, 3, 28, 22, 0, 7};
      Run(60 * 60);  // polls in the view: nothing acts
      ASSERT_TRUE(log.empty());
      s.LiveViewActive = true;
    }
    clock.now = c.stepTo;
    schedule.Timer4Timer();
    EXPECT_EQ(log, c.acted);
    EXPECT_EQ(static_cast<int>(controls.Reports().size()), c.skipped);
    if (c.skipped > 0) {
      EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed);
      EXPECT_NE(controls.Text(C::Edit9).find("Skipped: Stop Time Passed"), std::string::npos)
          << controls.Text(C::Edit9);
    }
    if (c.skipped > 1) {
      EXPECT_FALSE(s.BeaconStartArmed || s.BeaconStopArmed);
      EXPECT_NE(controls.Text(C::Edit11).find("Skipped: Stop Time Passed"), std::string::npos)
          << controls.Text(C::Edit11);
    }
    EXPECT_TRUE(Messages().empty()) << "said in the strip and the log, not in a box";
  }
}

// What the log says of a skipped event: which event, its times, and when it fell due.
TEST_F(ScheduleTest, TheLogLineOfASkippedEventNamesItsTimes) {
  Enter(1, {2026, 3, 28, 22, 0, 0});
  Enter(2, {2026, 3, 28, 22, 30, 0});
  Enter(3, {2026, 3, 28, 23, 0, 0});
  Enter(4, {2026, 3, 28, 23, 10, 0});
  clock.now = {2026, 3, 29, 21, 30, 27};
  schedule.Timer4Timer();
  EXPECT_EQ(controls.Reports(),
            (std::vector<std::string>{
                "Recording start 22:00 Sat Mar 28 2026 skipped: its stop time 22:30 Sat Mar 28 "
                "2026 had also passed when it fell due at 21:30 Sun Mar 29 2026",
                "Beacon start 23:00 Sat Mar 28 2026 skipped: its stop time 23:10 Sat Mar 28 2026 "
                "had also passed when it fell due at 21:30 Sun Mar 29 2026"}));
  EXPECT_EQ(controls.Text(C::Edit9), "22:00 Sat Mar 28 2026 Skipped: Stop Time Passed");
  schedule.Timer4Timer();
  EXPECT_FALSE(controls.IsEnabled(C::Timer4)) << "nothing is left armed";
}

// Schedule times are readings of the local clock, here London's. When summer time begins the
// clock skips an hour (01:00 to 02:00 on 29 March 2026); a time in it acts when the clock jumps
// over it.
TEST_F(ScheduleTest, ATimeTheClockSkipsActsWhenItJumpsOverIt) {
  clock.zone = testing::LondonIn2026();
  clock.SetUtc(AsUtc({2026, 3, 29, 0, 50, 0}));
  Enter(1, {2026, 3, 29, 1, 30, 0});
  ASSERT_TRUE(s.RecordStartArmed) << "a time still ahead, if only as the jump";
  Run(9 * 60 + 50);
  ASSERT_EQ(clock.now, (LocalDateTime{2026, 3, 29, 0, 59, 50}));
  EXPECT_TRUE(log.empty());
  Run(10);
  EXPECT_EQ(clock.now, (LocalDateTime{2026, 3, 29, 2, 0, 0}));
  EXPECT_EQ(log, std::vector<std::string>{"start recording"});
  EXPECT_TRUE(controls.Reports().empty()) << "on time, not late";
}

// When summer time ends the clock shows the hour from 01:00 to 02:00 twice (25 October 2026).
// A time in it is taken at its next showing, the one the operator will see next: the first
// when entered before it, the second when entered after the first has gone by. Either acts
// once.
TEST_F(ScheduleTest, ATimeShownTwiceIsTakenAtItsNextShowingAndActsOnce) {
  clock.zone = testing::LondonIn2026();
  const Moment firstShowing = AsUtc({2026, 10, 25, 0, 0, 0});   // 01:00 BST
  const Moment secondShowing = AsUtc({2026, 10, 25, 1, 0, 0});  // 01:00 GMT

  // Entered at 00:50: the first 01:30, and the first 01:45 after it.
  clock.SetUtc(firstShowing - std::chrono::minutes{10});
  Enter(1, {2026, 10, 25, 1, 30, 0});
  Enter(2, {2026, 10, 25, 1, 45, 0});
  Enter(3, {2026, 10, 25, 3, 0, 0});  // keeps the poll running through the night
  Run(40 * 60);
  EXPECT_EQ(log, std::vector<std::string>{"start recording"}) << "at the first 01:30";
  Run(15 * 60);
  EXPECT_EQ(log, (std::vector<std::string>{"start recording", "stop recording"}));
  Run(75 * 60);
  EXPECT_EQ(log, (std::vector<std::string>{"start recording", "stop recording"}))
      << "the second showing sets off nothing again";

  // Entered at the first 01:30, 01:01 is still to come, at its second showing: not refused as
  // gone by.
  log.clear();
  clock.SetUtc(firstShowing + std::chrono::minutes{30});
  ASSERT_EQ(clock.now, (LocalDateTime{2026, 10, 25, 1, 30, 0}));
  Enter(1, {2026, 10, 25, 1, 1, 0});
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(s.RecordStartArmed);
  Run(30 * 60);
  EXPECT_TRUE(log.empty()) << "the clock reads 01:00 again";
  Run(60);
  EXPECT_EQ(log, std::vector<std::string>{"start recording"});
  EXPECT_EQ(clock.LocalAt(clock.UtcNow()), (LocalDateTime{2026, 10, 25, 1, 1, 0}));
  EXPECT_EQ(clock.UtcNow(), secondShowing + std::chrono::minutes{1});
  EXPECT_TRUE(controls.Reports().empty()) << "on time, not late";

  // Entered during the second showing, a time of the hour that has gone by twice is refused.
  clock.SetUtc(secondShowing + std::chrono::minutes{40});
  Enter(1, {2026, 10, 25, 1, 20, 0});
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error, Date Before Current"});
}

// A repeating beacon goes out every so many minutes of the time that passes, through the hour
// the clock shows twice as through any other.
TEST_F(ScheduleTest, ASeriesRepeatsThroughTheHourShownTwiceByTheTimeThatPasses) {
  clock.zone = testing::LondonIn2026();
  clock.SetUtc(AsUtc({2026, 10, 24, 23, 20, 0}));  // 00:20 BST
  Enter(3, {2026, 10, 25, 0, 30, 0});
  controls.InsertText(C::Edit13, "CQ");
  controls.InsertText(C::Edit14, "20");
  schedule.BitBtn5Click();
  Enter(4, {2026, 10, 25, 3, 0, 0});
  std::vector<LocalDateTime> keyed;
  for (int t = 0; t < 4 * 60 * 6; ++t) {
    Run(10);
    if (s.TxActive) {
      keyed.push_back(clock.now);
      s.TxActive = false;  // sent and off the air again
    }
  }
  const auto at = [](int hour, int minute) { return LocalDateTime{2026, 10, 25, hour, minute, 0}; };
  EXPECT_EQ(keyed, (std::vector<LocalDateTime>{at(0, 30), at(0, 50), at(1, 10), at(1, 30),
                                               at(1, 50), at(1, 10), at(1, 30), at(1, 50),
                                               at(2, 10), at(2, 30), at(2, 50)}))
      << "every 20 minutes, the repeated hour included";
  EXPECT_TRUE(controls.Reports().empty());
}

}  // namespace
}  // namespace tarnwick
