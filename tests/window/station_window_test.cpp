// SPDX-License-Identifier: GPL-3.0-or-later
// The real station on the real window, with fake sound devices and serial port: what the
// operator sees after start-up and what typing does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <thread>

#include "receiver/input_level.h"
#include "receiver/receiver_settings.h"
#include "transmitter/air_path.h"
#include "ui_test_support.h"
#include "window/image_view.h"
#include "window/qt_window_thread.h"
#include "window/radio_group.h"
#include "window/text_boxes/station_text.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::WaitUntil;

// Each test calls Start itself, so it can first arrange a failing device or an empty
// configuration. The fixture's references are only shorter names for parts of the one
// WindowStation.
class StationWindowTest : public ::testing::Test {
 protected:
  // The ASSERT leaves only this helper when it fails, not the test that called it. The default
  // configuration starts with no message box, while an empty one brings up the configuration
  // warning.
  void Start(const std::string& config = "G4ABC NONE") {
    ASSERT_TRUE(w.Start(config)) << "no start-up";
  }
  // Runs while the window and station still exist, because gtest calls TearDown before it destroys
  // the fixture's members.
  void TearDown() override { testing::Settle(); }
  QWidget* Widget(Component c) { return w.Widget(c); }

  // Must stay declared before the references below, which are bound to its members in declaration
  // order.
  testing::WindowStation w;
  MainWindow& window = w.window;
  testing::ShownWindow& shown = w.shown;
  testing::FakeCaptureDevice& capture = w.capture;
};

TEST_F(StationWindowTest, AfterStartUpOnlyTxOnClearTxBufAndRecordCanBePressed) {
  Start();
  EXPECT_TRUE(shown.boxes.empty());
  std::vector<std::string> pressable;
  // The labels are gathered in this list's order, so the expected texts below depend on it and not
  // on where the buttons stand.
  for (Component c : {C::Button4, C::Button5, C::Button3, C::Button1, C::Button2, C::Button6,
                      C::Button7, C::Button8, C::Button9}) {
    QWidget* button = Widget(c);
    // Qt counts a widget as visible only if its ancestors are shown too, so a button on a hidden
    // panel is left out.
    if (button->isVisible() && button->isEnabled()) {
      pressable.push_back(static_cast<QAbstractButton*>(button)->text().toStdString());
    }
  }
  EXPECT_EQ(pressable, (std::vector<std::string>{"Tx ON", "Clear Tx Buf", "Record"}));
  EXPECT_EQ(window.FocusedControl(), C::Memo1);
  EXPECT_EQ(window.focusWidget(), Widget(C::Memo1));
}

TEST_F(StationWindowTest, StartsWithOneWarningForEachMissingPiece) {
  // Set before Start, since the device is opened during start-up.
  capture.failOpen = true;
  Start("");
  // Stops the test here on a wrong count, because the lines below index both boxes. The
  // configuration warning has to come first.
  ASSERT_EQ(shown.boxes.size(), 2u);
  EXPECT_EQ(shown.boxes[0].title, "Halvaren Tarnwick Program");
  EXPECT_EQ(shown.boxes[0].text, "No Configuration File !\nRun Set Up if you want to Transmit");
  EXPECT_EQ(shown.boxes[1].title, "Halvaren Ossergate Program");
  EXPECT_EQ(shown.boxes[1].text, "Cannot Open Audio Input Device");
  EXPECT_EQ(window.SelectedItem(C::RadioGroup2), 4);
  EXPECT_TRUE(window.isVisible()) << "the station runs on";
}

TEST_F(StationWindowTest, LettersTypedInTheThreeTextBoxesAppearInCapitals) {
  Start();
  w.ShowPanel(C::Panel1);
  w.ShowPanel(C::Panel7);
  for (Component box : {C::Memo1, C::Memo2, C::Edit13}) {
    // The keys go straight to each box, whether or not it has the focus. Digits, spaces, the slash
    // and the question mark must come through unchanged.
    QTest::keyClicks(Widget(box), "cq de g4abc/p 73? z");
    EXPECT_EQ(window.Text(box), "CQ DE G4ABC/P 73? Z") << NameOf(box);
  }
}

TEST_F(StationWindowTest, ChoosingASpeedGivesTheFocusBackToTheTransmitText) {
  Start();
  auto* speed = static_cast<RadioGroup*>(Widget(C::RadioGroup1));
  QTest::mouseClick(speed->Item(2), Qt::LeftButton);
  EXPECT_EQ(window.SelectedItem(C::RadioGroup1), 2);
  EXPECT_EQ(window.FocusedControl(), C::Memo1);
}

// The keys move a slider that has the focus, as far as the operator presses them; a move with
// the mouse gives the focus back to the transmit text, so typing goes on there.
TEST_F(StationWindowTest, ArrowKeysMoveAFocusedSliderAndAMouseMoveReturnsTheFocusToTyping) {
  Start();
  // The cases run in order and build on each other: 20 presses down leave TrackBar1 at 30, and the
  // third case takes it from there, 30 - 25 = 5. Down raises the value.
  const struct {
    Component slider;
    Qt::Key key;
    int presses;
    int position;
  } cases[] = {{C::TrackBar1, Qt::Key_Down, 20, 30},
               {C::TrackBar3, Qt::Key_Down, 40, 40},
               {C::TrackBar1, Qt::Key_Up, 25, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(NameOf(c.slider));
    auto* slider = static_cast<QSlider*>(Widget(c.slider));
    // Focus is given as the Tab key would give it. The presses then go to whichever widget has the
    // focus, so if a key moved the focus away, the later presses would miss the slider and its
    // position would fall short.
    slider->setFocus(Qt::TabFocusReason);
    // Each key goes where the focus is, as the operator's would.
    for (int i = 0; i < c.presses; ++i) QTest::keyClick(window.focusWidget(), c.key);
    EXPECT_EQ(window.Position(c.slider), c.position);
    EXPECT_EQ(window.FocusedControl(), c.slider);
    // The readout is found by its object name, which is the slider's name followed by "Readout".
    auto* readout = window.Content()->findChild<QLabel*>(ToWindowText(NameOf(c.slider)) +
                                                         QStringLiteral("Readout"));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->text(), QString::number(c.position));
  }
  // Both values come from where the cases left the sliders: TrackBar1 at 5, turned into a gain,
  // and TrackBar3 at 40, used as it is.
  EXPECT_EQ(w.State().DisplayGain, GainOfSensitivity(5));
  EXPECT_EQ(w.State().DisplayThreshold, 40.0f);

  // The thumb dragged down with the mouse.
  auto* sensitivity = static_cast<QSlider*>(Widget(C::TrackBar1));
  // The style needs the slider's state to tell where the thumb is drawn, and QSlider's own way of
  // filling this option is protected, so it is filled by hand.
  QStyleOptionSlider option;
  option.initFrom(sensitivity);
  option.orientation = sensitivity->orientation();
  option.minimum = sensitivity->minimum();
  option.maximum = sensitivity->maximum();
  option.sliderPosition = sensitivity->value();
  // This is QSlider's rule for a vertical slider. The opposite value would put the computed thumb
  // at the mirrored place, and the press could miss it.
  option.upsideDown = !sensitivity->invertedAppearance();
  const QPoint thumb =
      sensitivity->style()
          ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, sensitivity)
          .center();
  const QPoint below = thumb + QPoint(0, 15);
  QMouseEvent press(QEvent::MouseButtonPress, thumb, sensitivity->mapToGlobal(thumb),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // A move names no button of its own but lists the left one as held, which makes it a drag. The
  // release is the reverse: it names the left button and lists none as held.
  QMouseEvent move(QEvent::MouseMove, below, sensitivity->mapToGlobal(below), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, below, sensitivity->mapToGlobal(below),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers at once and does not take ownership, so events on the stack will do.
  for (QMouseEvent* event : {&press, &move, &release}) {
    QApplication::sendEvent(sensitivity, event);
  }
  // Only the direction is checked, since how many steps 15 pixels make depends on the slider's
  // length and style.
  EXPECT_GT(window.Position(C::TrackBar1), 5);
  EXPECT_EQ(window.FocusedControl(), C::Memo1);
}

TEST_F(StationWindowTest, TheReceivePollTakesEachCapturedBlock) {
  Start();
  AudioBlock block;
  block.fill(1234);
  ASSERT_TRUE(capture.Finish(block));
  EXPECT_TRUE(WaitUntil([&] { return w.State().InputBlock == block; }));
}

// With a 1 ms flash the lamp was back to green before any screen had shown the red.
TEST_F(StationWindowTest, TheOverloadLampStaysRedForAGlimpseAfterTheLastLoudBlock) {
  Start();
  const QTimer* flash = window.TimerOf(C::Timer1);
  EXPECT_GE(flash->interval(), 100);
  EXPECT_LE(flash->interval(), 200);
  AudioBlock loud{};
  // One full-scale sample in an otherwise silent block must be enough to turn the lamp red.
  loud[100] = 32767;
  ASSERT_TRUE(capture.Finish(loud));
  ASSERT_TRUE(WaitUntil([&] { return window.Colour(C::Label7) == kRed; }));
  // Half the flash later another loud block comes: the red lasts a whole flash from it.
  QThread::msleep(static_cast<unsigned long>(flash->interval() / 2 + 20));
  ASSERT_TRUE(capture.Finish(loud));
  ASSERT_TRUE(WaitUntil(
      [&] { return !w.State().InputBlockReady && flash->remainingTime() > flash->interval() / 2; },
      50))
      << "the flash was not started again by the later block";
  EXPECT_EQ(window.Colour(C::Label7), kRed);
  EXPECT_TRUE(WaitUntil([&] { return window.Colour(C::Label7) == kLampGreen; }));
}

// The lamp tells the noise level of what the station hears, with the station's word on it and
// what to do about it in its tooltip; the word follows the Sensitivity, which sets how low a
// level still shows weak signals.
TEST_F(StationWindowTest, TheLampTellsTheNoiseLevelAndItsWordFollowsTheSensitivity) {
  Start();
  auto* mark = Widget(C::Label7)->findChild<QLabel*>(QStringLiteral("LevelMark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->text(), QString());
  AirPath air(kMinAirLevelDb, -45.0);
  // Twice the settling count, so that the meter has settled well before the level is read.
  for (int b = 0; b < 2 * InputLevelMeter::kSettlingBlocks; ++b) {
    AudioBlock block{};
    air.Apply(block);
    // Finish may refuse a block, so it is tried again while the window's events run and the
    // station takes the earlier ones.
    ASSERT_TRUE(WaitUntil([&] { return capture.Finish(block); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return mark->text() == QStringLiteral("-45 dB\ntoo low"); }))
      << mark->text().toStdString();
  EXPECT_TRUE(Widget(C::Label7)->toolTip().startsWith(
      QStringLiteral("Noise -45 dBFS: too low for weak signals\nWeak signals fall under")))
      << Widget(C::Label7)->toolTip().toStdString();
  EXPECT_EQ(w.State().InputLevel.word, InputLevelWord::TooLow);
  auto* sensitivity = static_cast<QSlider*>(Widget(C::TrackBar1));
  sensitivity->setFocus(Qt::TabFocusReason);
  // No more blocks are fed from here on. The level stays at -45 dB, so only the slider can change
  // the word, and it must do so without any waiting.
  for (int i = 0; i < 20; ++i) QTest::keyClick(sensitivity, Qt::Key_Down);
  ASSERT_EQ(window.Position(C::TrackBar1), 30);
  EXPECT_EQ(mark->text(), QStringLiteral("-45 dB\ngood"));
  EXPECT_EQ(Widget(C::Label7)->toolTip().section('\n', 0, 0),
            QStringLiteral("Noise -45 dBFS: good"));
}

TEST_F(StationWindowTest, TheReceivePollHasNoClockAndLooksAgainWhenSwitchedOn) {
  Start();
  EXPECT_TRUE(window.IsEnabled(C::Timer2));
  EXPECT_FALSE(window.TimerOf(C::Timer2)->isActive()) << "an idle station must not tick";
  // Switched off before the block is finished. Settle then gives the station its chance to take
  // the block, which it must not use.
  window.SetEnabled(C::Timer2, false);
  AudioBlock block;
  block.fill(777);
  ASSERT_TRUE(capture.Finish(block));
  testing::Settle();
  EXPECT_NE(w.State().InputBlock, block) << "taken while the poll was off";
  // The block finished while the poll was off and no clock ticks, so switching on must itself look
  // for a waiting block.
  window.SetEnabled(C::Timer2, true);
  EXPECT_TRUE(WaitUntil([&] { return w.State().InputBlock == block; }));
}

TEST_F(StationWindowTest, TheImagesShowTheReceiversPictures) {
  Start();
  // Addresses are compared: the view must show the receiver's own picture, not a copy.
  EXPECT_EQ(window.ImageOf(C::Image2)->Surface(), &w.station->Receive().Image2());
  EXPECT_EQ(window.ImageOf(C::Image3)->Surface(), &w.station->Receive().Image3());
}

TEST_F(StationWindowTest, ExitClosesTheWindow) {
  Start();
  window.ActionOf(C::Exit1)->trigger();
  EXPECT_FALSE(window.isVisible());
}

TEST(QtWindowThread, RunsPostedWorkOnTheWindowsThreadInOrder) {
  QtWindowThread windowThread;
  std::vector<int> ran;
  bool offThread = false;
  const std::thread::id windowsThread = std::this_thread::get_id();
  std::thread soundThread([&] {
    for (int i = 0; i < 200; ++i) {
      // The number is captured by value, because the loop has moved on by the time the work runs.
      // The vector needs no lock as long as the work runs on the window's thread alone.
      windowThread.Post([&, i] {
        if (std::this_thread::get_id() != windowsThread) offThread = true;
        ran.push_back(i);
      });
    }
  });
  // The window's thread is blocked here and runs no events, so Post must return without waiting
  // for its work. The work runs during the wait below.
  soundThread.join();
  ASSERT_TRUE(WaitUntil([&] { return ran.size() == 200; }));
  EXPECT_FALSE(offThread);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

}  // namespace
}  // namespace tarnwick
