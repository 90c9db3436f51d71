// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says of a transmission and a recording beyond greyed buttons: a red ON AIR
// timer with the characters going out, the text still to go drawn red, and the recording's
// length, in the menu bar's corner where no control of the layout moves for them.
#include "window/on_air_marks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <chrono>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using namespace std::chrono_literals;

class OnAirMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Start("G4ABC NONE"));
    marks = std::make_unique<OnAirMarks>(w.window, w.State(), w.station->Transmit(),
                                         [this] { return now; });
  }
  void TearDown() override {
    marks.reset();
    testing::Settle();
  }
  void Press(Component button) {
    QTest::mouseClick(static_cast<QAbstractButton*>(w.Widget(button)), Qt::LeftButton);
  }
  QColor TextColour() { return w.Widget(C::Memo1)->palette().color(QPalette::Text); }
  // Every control's place, to see that none moved.
  std::vector<QRect> Places() {
    std::vector<QRect> places;
    for (const layout::ComponentLayout& row : layout::kComponents) {
      if (QWidget* widget = w.Widget(row.component)) places.push_back(widget->geometry());
    }
    return places;
  }

  testing::WindowStation w;
  std::chrono::steady_clock::time_point now{};
  std::unique_ptr<OnAirMarks> marks;
};

TEST_F(OnAirMarksTest, OnTheAirARedTimerCountsAndTheTextToGoIsRed) {
  const QColor black = TextColour();
  const std::vector<QRect> before = Places();
  marks->Look();
  EXPECT_EQ(marks->OnAirText(), "");
  EXPECT_FALSE(marks->isVisible());

  Press(C::Button4);
  marks->Look();
  EXPECT_EQ(marks->OnAirText(), "ON AIR 0:00");
  EXPECT_TRUE(marks->isVisible());
  const auto* lamp = marks->findChild<QLabel*>("OnAirMark");
  ASSERT_NE(lamp, nullptr);
  EXPECT_GT(lamp->palette().color(lamp->backgroundRole()).red(), 150);
  EXPECT_EQ(lamp->palette().color(lamp->backgroundRole()).green(), 0);
  EXPECT_EQ(TextColour().red(), 176);
  EXPECT_EQ(TextColour().green(), 0);
  // In the menu bar's corner, clear of its menus; nothing of the layout moved.
  const QRect corner(marks->mapTo(&w.window, QPoint(0, 0)), marks->size());
  const QRect lastMenu = w.window.menuBar()->actionGeometry(w.window.ActionOf(C::Beaconing1));
  EXPECT_GT(corner.left(), lastMenu.right());
  EXPECT_EQ(Places(), before);

  const struct {
    std::chrono::seconds after;
    const char* shown;
  } times[] = {{59s, "ON AIR 0:59"}, {125s, "ON AIR 2:05"}, {3725s, "ON AIR 1:02:05"}};
  const auto start = now;
  for (const auto& t : times) {
    now = start + t.after;
    marks->Look();
    EXPECT_EQ(marks->OnAirText(), t.shown);
  }

  Press(C::Button1);  // Tune Up On
  marks->Look();
  EXPECT_EQ(marks->OnAirText(), "ON AIR 1:02:05 tune");
  Press(C::Button2);

  Press(C::Button5);
  marks->Look();
  EXPECT_EQ(marks->OnAirText(), "");
  EXPECT_FALSE(marks->isVisible());
  EXPECT_EQ(TextColour(), black);
  // The next transmission counts from its own start.
  Press(C::Button4);
  marks->Look();
  EXPECT_EQ(marks->OnAirText(), "ON AIR 0:00");
  Press(C::Button5);
}

// The characters shown are those that have gone on the air, the one going out now last; the
// next one, already taken from the text while the last columns of this one go, is not.
TEST_F(OnAirMarksTest, TheCharactersSentStandBesideTheTimer) {
  QTest::keyClicks(w.Widget(C::Memo1), "cq de g4abc");
  Press(C::Button4);
  ASSERT_TRUE(w.PlayOneBlock());
  marks->Look();
  EXPECT_EQ(marks->SentText(), "C");
  // Played until the Q is taken, with the C's last columns still to go.
  for (int i = 0; i < 200 && w.window.Text(C::Memo1).rfind("Q", 0) == 0; ++i) {
    ASSERT_TRUE(w.PlayOneBlock());
  }
  ASSERT_EQ(w.window.Text(C::Memo1), " DE G4ABC");
  marks->Look();
  EXPECT_EQ(marks->SentText(), "C");
  for (int i = 0; i < 200 && w.station->Transmit().UnsentCharacters().size() > 1; ++i) {
    ASSERT_TRUE(w.PlayOneBlock());
  }
  marks->Look();
  EXPECT_EQ(marks->SentText(), "CQ");
  Press(C::Button5);
  marks->Look();
  EXPECT_EQ(marks->SentText(), "");
}

// The page's account of a recording, in the window: how long, and how many blocks.
TEST_F(OnAirMarksTest, ARecordingSaysHowLongItHasRun) {
  marks->Look();
  EXPECT_EQ(marks->RecordingText(), "");
  Press(C::Button8);
  ASSERT_TRUE(w.State().RecordingActive);
  marks->Look();
  EXPECT_EQ(marks->RecordingText(), "Recording 0 min 0 s (0 blocks)");
  EXPECT_TRUE(marks->isVisible());
  w.State().RecordCount = 195;  // 72.4 s of blocks
  marks->Look();
  EXPECT_EQ(marks->RecordingText(), "Recording 1 min 12 s (195 blocks)");
  Press(C::Button9);
  marks->Look();
  EXPECT_EQ(marks->RecordingText(), "");
  EXPECT_FALSE(marks->isVisible());
}

}  // namespace
}  // namespace tarnwick
