// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule on the real window: the menus open the date/time panel, the operator types the
// entry and presses OK, the status strip shows the set times in the window's locale, the
// beacon text panel takes the message, and the window's own 10 s timer runs the poll.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "ui_test_support.h"
#include "window/locale_date_time_format.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::WaitUntil;

class WindowScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override { w.clock.now = {2004, 3, 16, 6, 30, 12}; }
  void TearDown() override { testing::Settle(); }
  void Start() { ASSERT_TRUE(w.Start("G4ABC NONE")) << "no start-up"; }
  void Menu(Component item) { w.window.ActionOf(item)->trigger(); }
  void Press(Component button) {
    QTest::mouseClick(static_cast<QAbstractButton*>(w.Widget(button)), Qt::LeftButton);
  }
  // Types the entry into the panel's five boxes, as the operator would, and presses OK.
  void TypeEntryAndOk(const char* day, const char* month, const char* year, const char* hour,
                      const char* minute) {
    const std::pair<C, const char*> boxes[] = {
        {C::Edit4, day}, {C::Edit5, month}, {C::Edit6, year}, {C::Edit7, hour}, {C::Edit8, minute}};
    for (auto [box, text] : boxes) {
      w.window.Clear(box);
      QTest::keyClicks(w.Widget(box), text);
    }
    Press(C::BitBtn4);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : w.shown.boxes) {
      EXPECT_EQ(box.title, "Halvaren Tarnwick Program");
      texts.push_back(box.text);
    }
    return texts;
  }
  bool Shown(C c) { return w.Widget(c)->isVisible() && w.Widget(c)->isEnabled(); }

  testing::WindowStation w;
};

TEST_F(WindowScheduleTest, EachRefusalOfThePanelAndThenAnAcceptedRecording) {
  Start();
  Menu(C::SetUpRecordingStopTime1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error, No Start Time Entered"});
  EXPECT_FALSE(Shown(C::Panel5));

  Menu(C::SetUpRecording1);
  ASSERT_TRUE(Shown(C::Panel5));
  EXPECT_EQ(w.window.Caption(C::Label36), "SETUP RECORDING START");
  TypeEntryAndOk("16", "13", "2004", "07", "00");
  TypeEntryAndOk("16", "3", "2004", "06", "30");
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Error, No Start Time Entered", "Error in Date/Time Entry",
                                      "Error, Date Before Current"}));
  EXPECT_FALSE(Shown(C::Panel5));
  EXPECT_TRUE(Shown(C::Panel6));
  EXPECT_EQ(w.window.Text(C::Edit9), "06:31 Tue Mar 16 2004");
  EXPECT_TRUE(w.window.TimerOf(C::Timer4)->isActive());
  EXPECT_EQ(w.window.TimerOf(C::Timer4)->interval(), 10000);
  EXPECT_EQ(w.window.FocusedControl(), C::Memo1);

  Menu(C::SetUpRecordingStopTime1);
  EXPECT_EQ(w.window.Caption(C::Label36), "SETUP RECORDING STOP");
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  EXPECT_EQ(Messages().back(), "Error, Time is Before Start");
  EXPECT_TRUE(Shown(C::Panel5));
  EXPECT_EQ(w.window.Text(C::Edit7), "06") << "the panel keeps what was typed";
  Press(C::BitBtn3);
  EXPECT_FALSE(Shown(C::Panel5));
  EXPECT_EQ(w.window.Text(C::Edit7), "");
  EXPECT_FALSE(w.State().RecordStopArmed);
}

TEST_F(WindowScheduleTest, ABeaconSetFromTheMenusGoesOnTheAirByTheWindowsTimer) {
  Start();
  Menu(C::SetUPBeaconStartTime1);
  EXPECT_EQ(w.window.Caption(C::Label36), "SETUP BEACON START");
  TypeEntryAndOk("16", "03", "2004", "06", "31");
  ASSERT_TRUE(Shown(C::Panel7));
  EXPECT_EQ(w.window.Text(C::Edit11), "06:31 Tue Mar 16 2004");
  EXPECT_EQ(w.window.FocusedControl(), C::Edit13);

  const std::string typed = "vvv de g4abc " + std::string(87, 'k');
  QTest::keyClicks(w.Widget(C::Edit13), QString::fromStdString(typed + "xyz"));
  ASSERT_EQ(w.window.TextLength(C::Edit13), 100) << "the box takes 100 characters";
  Press(C::BitBtn5);
  EXPECT_EQ(w.State().BeaconText, "VVV DE G4ABC " + std::string(86, 'K'));
  EXPECT_FALSE(Shown(C::Panel7));
  EXPECT_EQ(w.window.FocusedControl(), C::Memo1);

  Menu(C::SetUpBeaconStopTime1);
  EXPECT_EQ(w.window.Caption(C::Label36), "SETUP BEACON STOP");
  TypeEntryAndOk("16", "3", "2004", "7", "15");
  EXPECT_EQ(w.window.Text(C::Edit12), "07:15 Tue Mar 16 2004");
  EXPECT_TRUE(w.State().BeaconStopArmed);

  // The clock reaches the start; the window's timer, hurried along, runs the poll.
  w.clock.now = {2004, 3, 16, 6, 31, 5};
  w.window.TimerOf(C::Timer4)->setInterval(1);
  ASSERT_TRUE(WaitUntil([&] { return w.State().TxActive; }));
  EXPECT_EQ(w.window.Text(C::Memo1).substr(0, 12), "VVV DE G4ABC");
  EXPECT_TRUE(w.State().BeaconActive);
  EXPECT_FALSE(w.window.ActionOf(C::Beaconing1)->isEnabled()) << "Tx ON locks the menus";

  w.clock.now = {2004, 3, 16, 7, 15, 0};
  ASSERT_TRUE(WaitUntil([&] { return !w.State().BeaconStopArmed; }));
  EXPECT_FALSE(w.State().BeaconActive);
  EXPECT_TRUE(w.window.TimerOf(C::Timer5)->isActive()) << "Tx OFF follows the ident";
  ASSERT_TRUE(WaitUntil([&] { return !w.window.TimerOf(C::Timer4)->isActive(); }));
  EXPECT_FALSE(w.Widget(C::Panel6)->isVisible()) << "nothing armed: the strip goes";
  EXPECT_TRUE(Messages().empty());
}

// The repeat is typed on the beacon text panel, in the row below its OK; Enter in either box
// presses the OK, and the strip shows the repeat beside the start.
TEST_F(WindowScheduleTest, TheBeaconPanelTakesTheRepeatBelowItsOk) {
  Start();
  Menu(C::SetUPBeaconStartTime1);
  TypeEntryAndOk("16", "03", "2004", "06", "31");
  ASSERT_TRUE(Shown(C::Panel7));
  EXPECT_EQ(w.Widget(C::Panel7)->geometry(), QRect(344, 184, 185, 97));
  EXPECT_EQ(w.Widget(C::BitBtn5)->geometry(), QRect(54, 40, 75, 25)) << "the OK kept its place";
  EXPECT_TRUE(w.Widget(C::Edit14)->isVisible());
  EXPECT_GT(w.Widget(C::Edit14)->y(), w.Widget(C::BitBtn5)->geometry().bottom());
  QTest::keyClicks(w.Widget(C::Edit13), "cq");
  QTest::keyClick(w.Widget(C::Edit13), Qt::Key_Tab);
  EXPECT_EQ(w.window.FocusedControl(), C::Edit14) << "the repeat follows the text";
  QTest::keyClicks(w.Widget(C::Edit14), "30");
  QTest::keyClick(w.Widget(C::Edit14), Qt::Key_Return);
  EXPECT_FALSE(Shown(C::Panel7));
  EXPECT_EQ(w.State().BeaconText, "CQ");
  EXPECT_EQ(w.State().BeaconEveryMinutes, 30);
  EXPECT_EQ(w.window.Text(C::Edit11), "06:31 Tue Mar 16 2004 every 30 min");
  EXPECT_EQ(static_cast<QLineEdit*>(w.Widget(C::Edit11))->cursorPosition(), 0)
      << "the box shows its start, the time, not the end of the repeat";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WindowScheduleTest, ABeaconFallingDueDuringARecordingIsRefusedInTheStrip) {
  Start();
  Menu(C::SetUpRecording1);
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  Menu(C::SetUPBeaconStartTime1);
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  Press(C::BitBtn5);
  w.clock.now = {2004, 3, 16, 6, 31, 0};
  w.window.TimerOf(C::Timer4)->setInterval(1);
  ASSERT_TRUE(WaitUntil([&] { return !w.State().BeaconStartArmed; }));
  EXPECT_TRUE(w.State().RecordingActive);
  EXPECT_FALSE(w.State().TxActive);
  EXPECT_FALSE(w.serial.rts);
  EXPECT_EQ(w.window.Text(C::Edit11), "06:31 Tue Mar 16 2004Cannot Beacon if Recording");
  EXPECT_TRUE(Messages().empty()) << "written into the strip, not a message box";
}

// A beacon going on the air closes the Set-Up and date/time panels the operator left open, as
// the menu that opens them is disabled on the air; their OK used to go on acting there.
TEST_F(WindowScheduleTest, ABeaconStartClosesThePanelsLeftOpen) {
  Start();
  Menu(C::SetUPBeaconStartTime1);
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  Press(C::BitBtn5);
  Menu(C::SetUp1);
  QTest::keyClicks(w.Widget(C::Memo2), "p");
  Menu(C::SetUpRecording1);
  QTest::keyClicks(w.Widget(C::Edit4), "17");
  ASSERT_TRUE(Shown(C::Panel1));
  ASSERT_TRUE(Shown(C::Panel5));

  w.clock.now = {2004, 3, 16, 6, 31, 5};
  w.window.TimerOf(C::Timer4)->setInterval(1);
  ASSERT_TRUE(WaitUntil([&] { return w.State().TxActive; }));
  EXPECT_FALSE(w.Widget(C::Panel1)->isVisible());
  EXPECT_FALSE(w.Widget(C::Panel5)->isVisible());
  EXPECT_FALSE(w.window.ActionOf(C::SetUp1)->isEnabled());
  EXPECT_EQ(w.window.FocusedControl(), C::Memo1);
  EXPECT_EQ(w.State().Callsign, "G4ABC");
  EXPECT_FALSE(w.State().RecordStartArmed);
  EXPECT_TRUE(Messages().empty());
}

// A scheduled recording that cannot start (the recording file is a folder) raises its box on
// the real window, with nobody to answer it; the beacon due a minute later goes on the air all
// the same, by the window's own timer.
TEST_F(WindowScheduleTest, AnUnansweredBoxFromTheScheduleHoldsUpNothingAfterIt) {
  Start();
  std::filesystem::create_directory(w.folder.Path() / "store.dat");
  Menu(C::SetUpRecording1);
  TypeEntryAndOk("16", "3", "2004", "06", "31");
  Menu(C::SetUPBeaconStartTime1);
  TypeEntryAndOk("16", "3", "2004", "06", "32");
  Press(C::BitBtn5);
  w.window.SetMessageBoxHook(nullptr);  // the real boxes from here, and nobody at the station
  bool modalSeen = false;
  QTimer rescue;
  QObject::connect(&rescue, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modalSeen = true;
      modal->close();
    }
  });
  rescue.start(2000);
  w.window.TimerOf(C::Timer4)->setInterval(1);
  w.clock.now = {2004, 3, 16, 6, 31, 5};
  ASSERT_TRUE(WaitUntil([&] { return !w.State().RecordStartArmed; }));
  EXPECT_EQ(w.window.Warnings().OpenCount(), 1) << "Cannot Record";
  w.clock.now = {2004, 3, 16, 6, 32, 5};
  EXPECT_TRUE(WaitUntil([&] { return w.State().TxActive; }));
  EXPECT_FALSE(modalSeen) << "a box waited for an answer";
  EXPECT_EQ(w.window.Warnings().OpenCount(), 1);
  Press(C::Button5);
}

TEST_F(WindowScheduleTest, SetDatesAreWrittenWithTheLocalesNames) {
  w.dateTimeFormat = LocaleDateTimeFormat(QLocale(QLocale::German, QLocale::Germany));
  Start();
  Menu(C::SetUPBeaconStartTime1);
  TypeEntryAndOk("16", "3", "2004", "19", "05");
  EXPECT_EQ(w.window.Text(C::Edit11), "19:05 Di. M\xE4rz 16 2004");
}

TEST(LocaleDateTimeFormat, UsesTheLocalesNamesWhereTheStationsTextCanHoldThem) {
  const LocalDateTime at{2004, 3, 16, 7, 5, 0};
  struct Case {
    QLocale locale;
    const char* date;
  };
  for (const Case& c : {Case{QLocale::c(), "Tue Mar 16 2004"},
                        Case{QLocale(QLocale::English, QLocale::UnitedStates), "Tue Mar 16 2004"},
                        Case{QLocale(QLocale::French, QLocale::France), "mar. mars 16 2004"},
                        // Cyrillic has no Latin-1 form: the plain names instead of placeholders.
                        Case{QLocale(QLocale::Russian, QLocale::Russia), "Tue Mar 16 2004"}}) {
    const LocaleDateTimeFormat format(c.locale);
    EXPECT_EQ(format.DateText(at), c.date) << c.locale.name().toStdString();
    EXPECT_EQ(format.TimeText(at), "07:05") << c.locale.name().toStdString();
  }
  // The 24-hour form even where the locale's own habit is 12 hours.
  EXPECT_EQ(LocaleDateTimeFormat(QLocale(QLocale::English, QLocale::UnitedStates))
                .TimeText({2004, 3, 16, 19, 5, 0}),
            "19:05");
}

}  // namespace
}  // namespace tarnwick
