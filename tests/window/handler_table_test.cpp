// SPDX-License-Identifier: GPL-3.0-or-later
// Every event of the handler table, raised on the real window, reaches the handler named after
// its component and event.
#include "window/handler_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window/radio_group.h"

namespace tarnwick {
namespace {

using C = Component;
using E = WindowEvent;
using testing::ShownWindow;
using testing::WaitUntil;

// Stands in for the station: each handler only notes its own name. A key handler turns 'q'
// into '#', so the test sees that the window typed what the handler returned.
struct SpyStation {
  mutable std::vector<std::string> calls;  // the key handlers are const, as the station's
  void Note(const char* name) const { calls.emplace_back(name); }
  char NoteKey(const char* name, char key) const {
    Note(name);
    return key == 'q' ? '#' : key;
  }

  void FormActivate() { Note("FormActivate"); }
  void Exit1Click() { Note("Exit1Click"); }
  void Timer1Timer() { Note("Timer1Timer"); }
  void Timer2Timer() { Note("Timer2Timer"); }
  void TrackBar1Change() { Note("TrackBar1Change"); }
  void TrackBar3Change() { Note("TrackBar3Change"); }
  void RadioGroup1Click() { Note("RadioGroup1Click"); }
  char Memo1KeyPress(char key) const { return NoteKey("Memo1KeyPress", key); }
  char Memo2KeyPress(char key) const { return NoteKey("Memo2KeyPress", key); }
  char Edit13KeyPress(char key) const { return NoteKey("Edit13KeyPress", key); }
  void Button1Click() { Note("Button1Click"); }
  void Button2Click() { Note("Button2Click"); }
  void Button4Click() { Note("Button4Click"); }
  void Button5Click() { Note("Button5Click"); }
  void Button6Click() { Note("Button6Click"); }
  void Button7Click() {
    Note("Button7Click");
    if (failing) throw std::runtime_error("out of memory for the transmit text");
  }
  bool failing = false;
  void SendFile2Click() { Note("SendFile2Click"); }
  void SetUpRecording1Click() { Note("SetUpRecording1Click"); }
  void SetUpRecordingStopTime1Click() { Note("SetUpRecordingStopTime1Click"); }
  void SetUPBeaconStartTime1Click() { Note("SetUPBeaconStartTime1Click"); }
  void SetUpBeaconStopTime1Click() { Note("SetUpBeaconStopTime1Click"); }
  void BitBtn4Click() { Note("BitBtn4Click"); }
  void BitBtn3Click() { Note("BitBtn3Click"); }
  void BitBtn5Click() { Note("BitBtn5Click"); }
  void Timer4Timer() { Note("Timer4Timer"); }
  void SetUp1Click() { Note("SetUp1Click"); }
  void BitBtn1Click() { Note("BitBtn1Click"); }
  void BitBtn2Click() { Note("BitBtn2Click"); }
  void Button3Click() { Note("Button3Click"); }
  void Timer3Timer() { Note("Timer3Timer"); }
  void Timer5Timer() { Note("Timer5Timer"); }
  void Timer6Timer() { Note("Timer6Timer"); }
  void Button8Click() { Note("Button8Click"); }
  void Button9Click() { Note("Button9Click"); }
  void PlayRecording1Click() { Note("PlayRecording1Click"); }
  void Button10Click() { Note("Button10Click"); }
  void Button11Click() { Note("Button11Click"); }
  void Button12Click() { Note("Button12Click"); }
  void TrackBar2Change() { Note("TrackBar2Change"); }
};

// The window's rule for handler names: the component's name and the event's.
std::string HandlerNameFor(Component c, WindowEvent event) {
  switch (event) {
    case E::Activate:
      return "FormActivate";
    case E::Click:
    case E::MenuClick:
    case E::ItemClicked:
      return std::string(NameOf(c)) + "Click";
    case E::Timer:
      return std::string(NameOf(c)) + "Timer";
    case E::PositionChanged:
      return std::string(NameOf(c)) + "Change";
    case E::KeyPress:
      return std::string(NameOf(c)) + "KeyPress";
  }
  return {};
}

class HandlerTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WireHandlers(window, spy);
    shown.Show();
    ASSERT_TRUE(WaitUntil([&] { return !spy.calls.empty(); }));
  }

  // Shows and enables the panel a component stands in, as its own handlers will.
  void OpenParent(Component c) {
    const Component parent = layout::LayoutOf(c).parent;
    if (layout::KindOf(parent) != ComponentKind::Panel) return;
    window.SetVisible(parent, true);
    window.SetEnabled(parent, true);
  }

  // Raises the event as the operator or the clock would, on a control made usable first as
  // its own view or panel would make it.
  void Raise(Component c, WindowEvent event) {
    OpenParent(c);
    if (event != E::Timer) window.SetEnabled(c, true);
    switch (event) {
      case E::Activate:
        break;
      case E::Click:
        static_cast<QAbstractButton*>(window.WidgetOf(c))->click();
        break;
      case E::MenuClick:
        window.ActionOf(c)->trigger();
        break;
      case E::Timer: {
        // One tick, once: a repeating 1 ms timer (a precise one above all) can tick twice
        // between two looks of the wait.
        QTimer* timer = window.TimerOf(c);
        timer->setInterval(1);
        timer->setSingleShot(true);
        window.SetEnabled(c, true);
        WaitUntil([&] { return !spy.calls.empty(); });
        window.SetEnabled(c, false);
        timer->setSingleShot(false);
        break;
      }
      case E::PositionChanged:
        static_cast<QAbstractSlider*>(window.WidgetOf(c))
            ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
      case E::ItemClicked: {
        auto* group = static_cast<RadioGroup*>(window.WidgetOf(c));
        group->Item(group->Selected() == 1 ? 2 : 1)->click();
        break;
      }
      case E::KeyPress:
        window.Clear(c);
        QTest::keyClick(window.WidgetOf(c), 'q');
        break;
    }
  }

  ShownWindow shown;
  MainWindow& window = shown.window;
  SpyStation spy;
};

TEST(HandlerTable, HasOneRowPerEvent) {
  std::set<std::pair<Component, WindowEvent>> seen;
  for (const HandlerEntry<SpyStation>& entry : HandlerTable<SpyStation>()) {
    EXPECT_TRUE(seen.insert({entry.component, entry.event}).second) << NameOf(entry.component);
    EXPECT_EQ(entry.event == E::KeyPress, entry.keyHandler != nullptr) << NameOf(entry.component);
    EXPECT_EQ(entry.event != E::KeyPress, entry.handler != nullptr) << NameOf(entry.component);
  }
}

TEST_F(HandlerTableTest, TheWindowsFirstActivationRunsStartUpOnce) {
  EXPECT_EQ(spy.calls, std::vector<std::string>{"FormActivate"});
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&window, &activate);
  window.hide();
  window.show();
  testing::Settle();
  EXPECT_EQ(spy.calls, std::vector<std::string>{"FormActivate"});
}

TEST_F(HandlerTableTest, EveryEventReachesTheHandlerNamedAfterIt) {
  for (const HandlerEntry<SpyStation>& entry : HandlerTable<SpyStation>()) {
    if (entry.event == E::Activate) continue;
    const std::string expected = HandlerNameFor(entry.component, entry.event);
    spy.calls.clear();
    Raise(entry.component, entry.event);
    EXPECT_EQ(spy.calls, std::vector<std::string>{expected});
  }
}

TEST_F(HandlerTableTest, AKeyPressTypesWhatItsHandlerReturns) {
  for (Component box : {C::Memo1, C::Memo2, C::Edit13}) {
    Raise(box, E::KeyPress);
    EXPECT_EQ(window.Text(box), "#") << NameOf(box);
  }
}

TEST_F(HandlerTableTest, EventsOfADisabledControlReachNoHandler) {
  spy.calls.clear();
  window.SetEnabled(C::Button4, false);
  static_cast<QAbstractButton*>(window.WidgetOf(C::Button4))->click();
  window.SetEnabled(C::SendFile2, false);
  window.ActionOf(C::SendFile2)->trigger();
  EXPECT_TRUE(spy.calls.empty());
}

// An exception out of a handler unwound through Qt's event loop and ended the station, maybe
// with PTT up.
TEST_F(HandlerTableTest, AnErrorEscapingAHandlerIsShownAndTheWindowGoesOn) {
  spy.failing = true;
  spy.calls.clear();
  auto* clear = static_cast<QAbstractButton*>(window.WidgetOf(C::Button7));
  clear->click();
  ASSERT_EQ(shown.boxes.size(), 1u);
  EXPECT_EQ(shown.boxes[0].title, "Halvaren Tarnwick Program");
  EXPECT_NE(shown.boxes[0].text.find("out of memory for the transmit text"), std::string::npos);
  // The window is still there and its events still reach the handlers.
  spy.failing = false;
  clear->click();
  Raise(C::Memo1, E::KeyPress);
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"Button7Click", "Button7Click", "Memo1KeyPress"}));
  EXPECT_EQ(shown.boxes.size(), 1u);
}

}  // namespace
}  // namespace tarnwick
