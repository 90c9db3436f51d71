// SPDX-License-Identifier: GPL-3.0-or-later
// The recording view on the real window: what the operator can see and press in each of the
// two views, driven by the menu and the buttons as a person drives them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QSlider>

#include "receiver/test_signals.h"
#include "ui_test_support.h"
#include "window/image_view.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::WaitUntil;

// What the operator meets of one component: seen on the screen, and usable.
struct Seen {
  bool shown;
  bool enabled;
  // Both flags are compared at once, so one EXPECT_EQ catches a component that came back visible
  // but greyed, or the reverse.
  friend bool operator==(const Seen&, const Seen&) = default;
};

class RecordingViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.Start()) << "no start-up"; }
  // gtest calls TearDown before it destroys the fixture's members, so the window and station still
  // exist while this settles.
  void TearDown() override { testing::Settle(); }

  // Menu items are looked up first, and a component with no action falls through to its widget. A
  // widget's isVisible is false while a parent is hidden, so this tells what is really on the
  // screen, not just the widget's own setting.
  Seen SeenOf(Component c) {
    if (QAction* action = w.window.ActionOf(c)) return {action->isVisible(), action->isEnabled()};
    QWidget* widget = w.Widget(c);
    return {widget->isVisible(), widget->isEnabled()};
  }
  // Only for components that are buttons, because the cast is unchecked. The check comes first
  // because click() does nothing on a disabled button but does work on a hidden one, which no
  // operator could press. A failed ASSERT leaves this helper only; the calling test runs on.
  void Click(Component c) {
    auto* button = static_cast<QAbstractButton*>(w.Widget(c));
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << NameOf(c) << " cannot be pressed";
    button->click();
    testing::Settle();
  }
  void Choose(Component menuItem) {
    w.window.ActionOf(menuItem)->trigger();
    testing::Settle();
  }
  // A short recording made with the buttons, from blocks the receiver hears.
  void Record(int blocks) {
    Click(C::Button8);
    const auto noise = testing::NoisyTone(blocks * kBlockLength, 3);
    for (int i = 0; i < blocks; ++i) {
      // The next block is handed over only once the count has risen for this one, so the blocks
      // are recorded one by one and in order.
      const int before = w.State().RecordCount;
      ASSERT_TRUE(w.capture.Finish(testing::BlockAt(noise, i)));
      ASSERT_TRUE(WaitUntil([&] { return w.State().RecordCount > before; }));
    }
    Click(C::Button9);
  }

  testing::WindowStation w;
};

// Shown in the live view only, and in the recording view only.
constexpr Component kLiveView[] = {
    C::Image2,  C::Image3,  C::Label5,  C::Label6,  C::Label7,  C::Memo1,
    C::Label8,  C::Edit1,   C::Button1, C::Button2, C::Button3, C::Button4,
    C::Button5, C::Button6, C::Button7, C::Button8, C::Button9, C::RadioGroup1,
};
constexpr Component kRecordingView[] = {C::Image1,   C::Button10,  C::Button11,
                                        C::Button12, C::TrackBar2, C::Edit3};
// Seen in both views alike.
constexpr Component kBothViews[] = {C::TrackBar1, C::TrackBar3, C::Label1,    C::Label46,
                                    C::SendFile1, C::Exit1,     C::Beaconing1};

// Goes from live to recording view and back. A recording must exist first, or the menu item only
// warns and the view stays live.
TEST_F(RecordingViewWindowTest, TheTwoViewsShowAndHideTheirComponents) {
  Record(30);
  // Taken after the recording is made, so it holds the state the live view must return to,
  // disabled buttons included. Entries pair with kLiveView by index.
  std::vector<Seen> liveBefore;
  for (Component c : kLiveView) liveBefore.push_back(SeenOf(c));
  std::vector<Seen> bothBefore;
  for (Component c : kBothViews) bothBefore.push_back(SeenOf(c));
  // Fails only if the label is visible and reaches outside the memo; hidden, or wholly within it,
  // passes.
  EXPECT_FALSE(w.Widget(C::Label35)->isVisible() &&
               !w.Widget(C::Memo1)->geometry().contains(w.Widget(C::Label35)->geometry()))
      << "Channel No. lies under the transmit text in the live view";

  Choose(C::PlayRecording1);
  EXPECT_EQ(w.window.windowTitle().toStdString(), "View Recording");
  for (Component c : kLiveView) EXPECT_FALSE(SeenOf(c).shown) << NameOf(c);
  for (Component c : kRecordingView) EXPECT_EQ(SeenOf(c), (Seen{true, true})) << NameOf(c);
  EXPECT_FALSE(SeenOf(C::Recording1).shown);
  EXPECT_FALSE(SeenOf(C::SetUp1).shown);
  EXPECT_FALSE(SeenOf(C::SendFile2).enabled);
  EXPECT_FALSE(SeenOf(C::Panel3).shown);
  EXPECT_FALSE(SeenOf(C::Panel4).shown);
  EXPECT_TRUE(w.Widget(C::Label35)->isVisible());
  EXPECT_EQ(w.window.Text(C::Edit3), "13");
  for (std::size_t i = 0; i < std::size(kBothViews); ++i) {
    EXPECT_EQ(SeenOf(kBothViews[i]), bothBefore[i]) << NameOf(kBothViews[i]);
  }
  // Capture stops while a recording is viewed and must run again after Button10, as checked at the
  // end.
  EXPECT_FALSE(w.capture.IsCapturing());

  Click(C::Button11);
  EXPECT_TRUE(SeenOf(C::Panel4).shown) << "the band numbers stand beside the waterfall";
  EXPECT_FALSE(SeenOf(C::Panel3).shown);
  const ImageView* image1 = w.window.ImageOf(C::Image1);
  EXPECT_EQ(image1->Surface(), &w.station->View().Image1());
  EXPECT_EQ(image1->ShownGeneration(), w.station->View().Image1().Generation())
      << "the picture is on the screen when the handler returns";
  // Setting the value in code stands for dragging the slider; the number box must follow it.
  static_cast<QSlider*>(w.Widget(C::TrackBar2))->setValue(7);
  EXPECT_EQ(w.window.Text(C::Edit3), "7");
  Click(C::Button12);
  EXPECT_FALSE(SeenOf(C::Panel4).shown);

  Click(C::Button10);
  // The title after returning lacks the "(V1.2)" of a fresh start, so it is compared with its own
  // text and not with the earlier title.
  EXPECT_EQ(w.window.windowTitle().toStdString(), "Halvaren Tarnwick Program");
  for (std::size_t i = 0; i < std::size(kLiveView); ++i) {
    EXPECT_EQ(SeenOf(kLiveView[i]), liveBefore[i]) << NameOf(kLiveView[i]);
  }
  for (Component c : kRecordingView) EXPECT_FALSE(SeenOf(c).shown) << NameOf(c);
  // The loop above checks only that these are hidden; these two must be disabled as well.
  EXPECT_FALSE(SeenOf(C::TrackBar2).enabled);
  EXPECT_FALSE(SeenOf(C::Edit3).enabled);
  EXPECT_FALSE(SeenOf(C::Panel4).shown);
  EXPECT_TRUE(SeenOf(C::Recording1).shown);
  EXPECT_TRUE(SeenOf(C::SetUp1).shown);
  EXPECT_TRUE(SeenOf(C::SendFile2).enabled);
  EXPECT_TRUE(w.capture.IsCapturing());
  EXPECT_TRUE(w.shown.boxes.empty());
}

TEST_F(RecordingViewWindowTest, PlayRecordingWithoutARecordingWarnsAndStaysLive) {
  Choose(C::PlayRecording1);
  ASSERT_EQ(w.shown.boxes.size(), 1u);
  EXPECT_EQ(w.shown.boxes[0].text, "No Recording Available");
  // The start-up title, version included, shows that the view was never switched.
  EXPECT_EQ(w.window.windowTitle().toStdString(), "Halvaren Tarnwick Program (V1.2)");
  EXPECT_TRUE(SeenOf(C::Image2).shown);
  EXPECT_FALSE(SeenOf(C::Image1).shown);
  EXPECT_TRUE(w.capture.IsCapturing());
}

}  // namespace
}  // namespace tarnwick
