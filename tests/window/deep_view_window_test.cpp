// SPDX-License-Identifier: GPL-3.0-or-later
// The deep view on the real window: chosen from the View menu, it stands where the Hell display
// is, half the band at a time, its lines numbered and their frequencies told; the choice
// outlives the station; nothing of the layout moves for it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "controls/window_layout.h"
#include "receiver/deep_hell_display.h"
#include "receiver/test_signals.h"
#include "ui_test_support.h"
#include "window/deep_hell_panel.h"
#include "window/image_view.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::Settle;
using testing::WaitUntil;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DeepViewWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  void Start(const std::string& settings = "") {
    if (!settings.empty()) std::ofstream(w.folder.Path() / "tarnwick.conf") << settings;
    w.keepDisplays = true;
    ASSERT_TRUE(w.Start()) << "no start-up";
  }
  DeepHellPanel* Panel() { return w.window.DeepPanel(); }
  QWidget* Picture() { return Panel()->findChild<QWidget*>(QStringLiteral("DeepPicture")); }
  QLabel* Mark(int k) {
    return Panel()->findChild<QLabel*>(QStringLiteral("DeepLineMark%1").arg(k));
  }
  QLabel* ChannelMark(int k) {
    return w.window.Content()->findChild<QLabel*>(QStringLiteral("ChannelMark%1").arg(k));
  }
  // Where a part of the panel stands in the window's content.
  QRect InContent(QWidget* part) {
    return QRect(part->mapTo(w.window.Content(), QPoint(0, 0)), part->size());
  }
  void Choose(QAction* item) {
    item->trigger();
    Settle();
  }
  void Click(Component c) {
    static_cast<QAbstractButton*>(w.Widget(c))->click();
    Settle();
  }
  void Hear(int blocks) {
    const auto noise = testing::NoisyTone(blocks * kBlockLength, 3);
    for (int i = 0; i < blocks; ++i) {
      const int row = w.State().HellRow;
      ASSERT_TRUE(w.capture.Finish(testing::BlockAt(noise, i)));
      ASSERT_TRUE(WaitUntil([&] { return w.State().HellRow != row; }));
    }
  }

  testing::WindowStation w;
};

TEST_F(DeepViewWindowTest, TheMenuPutsTheDeepViewInTheHellDisplaysPlaceAndTakesItAway) {
  Start();
  EXPECT_FALSE(Panel()->isVisible()) << "the specified display is the start";
  Choose(w.window.DeepViewAction());
  EXPECT_TRUE(w.window.DeepViewAction()->isChecked());
  ASSERT_TRUE(Panel()->isVisible());
  EXPECT_EQ(InContent(Picture()), w.Widget(C::Image2)->geometry())
      << "exactly over the Hell display";
  for (int k = 0; k < 10; ++k) EXPECT_FALSE(ChannelMark(k)->isVisible()) << k;
  EXPECT_TRUE(w.window.IsVisible(C::Image2)) << "the Hell display goes on beneath it";
  EXPECT_EQ(FileText(w.folder.Path() / "tarnwick.conf"), "deep-view = on\n");
  // The strip, the lamp, the sliders, the buttons: where they were, and seen.
  for (Component c : {C::Image3, C::Label7, C::TrackBar1, C::TrackBar3, C::Memo1, C::Button8}) {
    EXPECT_TRUE(w.Widget(c)->isVisible()) << NameOf(c);
    EXPECT_FALSE(InContent(Panel()).intersects(w.Widget(c)->geometry())) << NameOf(c);
  }

  Choose(w.window.DeepViewAction());
  EXPECT_FALSE(w.window.DeepViewAction()->isChecked());
  EXPECT_FALSE(Panel()->isVisible());
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(ChannelMark(k)->isVisible()) << k;
  EXPECT_EQ(FileText(w.folder.Path() / "tarnwick.conf"), "deep-view = off\n");
}

TEST_F(DeepViewWindowTest, AStationStartedAgainShowsWhatWasChosen) {
  Start("deep-view = on\nhell-contrast = automatic\n");
  EXPECT_TRUE(Panel()->isVisible());
  EXPECT_TRUE(w.window.DeepViewAction()->isChecked());
  EXPECT_TRUE(w.window.AutomaticContrastAction()->isChecked());
  EXPECT_TRUE(w.station->AutomaticContrast());
  Choose(w.window.AutomaticContrastAction());
  EXPECT_FALSE(w.station->AutomaticContrast());
  EXPECT_EQ(FileText(w.folder.Path() / "tarnwick.conf"),
            "deep-view = on\nhell-contrast = sliders\n");
}

// Every fourth line shown is numbered beside its middle, its frequency in the tooltip; the
// scroll bar and the wheel move over the band, and the numbers with it.
TEST_F(DeepViewWindowTest, TheLinesAreNumberedWithTheirFrequenciesAndTheBandScrolls) {
  Start("deep-view = on\n");
  const auto numbers = [this] {
    std::vector<int> shown;
    for (int k = 0; k < 10; ++k) shown.push_back(Mark(k)->text().toInt());
    return shown;
  };
  EXPECT_EQ(numbers(), (std::vector<int>{22, 26, 30, 34, 38, 42, 46, 50, 54, 58}));
  EXPECT_EQ(Mark(6)->toolTip(), "Line 46: 999.9 Hz");
  // Each number level with the middle of its line: line 46 is the 27th shown, rows 182 to 188.
  const QRect picture = InContent(Picture());
  EXPECT_NEAR(InContent(Mark(6)).center().y(), picture.top() + 7 * (46 - 20) + 3.5, 1.0);
  EXPECT_GE(InContent(Mark(6)).left(), picture.right()) << "beside the picture, not on it";
  EXPECT_EQ(Panel()->LineAt(Picture()->y() + 7 * 26 + 3), 46);
  EXPECT_EQ(Panel()->LineAt(Picture()->y() - 1), -1);

  auto* scroll = Panel()->findChild<QScrollBar*>(QStringLiteral("DeepScroll"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->isVisible());
  scroll->setValue(0);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 6, 10, 14, 18, 22, 26, 30, 34, 38}));
  EXPECT_EQ(Panel()->LineAt(Picture()->y() + 3), 0);
  scroll->setValue(scroll->maximum());
  EXPECT_EQ(numbers().back(), 78) << "down to the top of the band";
  // The wheel over the picture, a notch towards the lower frequencies.
  ImageView* view = Panel()->View();
  QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_LT(Panel()->FirstShownLine(), 40);
  EXPECT_EQ(view->y(),
            -static_cast<int>(std::lround(7 * Panel()->FirstShownLine() * w.window.Zoom())));

  // The rig's dial known: radio frequencies too, put right by the dial's offset and the sound
  // card's clock as the channels' are.
  w.window.ShowTuning(Tuning{14070000.0});
  scroll->setValue(20);
  EXPECT_EQ(Mark(6)->toolTip(), "Line 46: 14.071000 MHz (999.9 Hz)");
  EXPECT_EQ(Panel()->LineText(0), "Line 0: 14.070969 MHz (969.0 Hz)");
  w.window.ShowTuning(Tuning{14070000.0, -25.0, 100.0});
  EXPECT_EQ(Panel()->LineText(46), "Line 46: 14.070975 MHz (1000.0 Hz)");
}

// What the receiver hears is on the screen: the picture is the deep view's half-height page,
// looked at by the window's redraws as it is painted, while the Hell display beneath is painted
// as before.
TEST_F(DeepViewWindowTest, TheDeepViewShowsWhatTheReceiverHears) {
  Start("deep-view = on\n");
  ImageView* view = Panel()->View();
  const PixelSurface& half = w.station->Receive().Deep().HalfPage();
  EXPECT_EQ(view->Surface(), &half);
  Hear(6);
  // The window has looked at what the blocks painted and asked for it to be drawn.
  EXPECT_TRUE(WaitUntil([&] { return !view->MayHaveChanged(); }));
  view->repaint();
  EXPECT_EQ(view->ShownGeneration(), half.Generation());
  EXPECT_NE(half.Pixel(520, 7 * 50 + 5), kWhite) << "the tone of 1003 Hz";
  // The Hell display beneath is painted but not looked at until it is seen again.
  ImageView* hell = w.window.ImageOf(C::Image2);
  EXPECT_TRUE(hell->MayHaveChanged());
  Choose(w.window.DeepViewAction());
  EXPECT_TRUE(WaitUntil([&] { return !hell->MayHaveChanged(); }));
  EXPECT_NE(w.station->Receive().Image2().Generation(), 0u);
}

// The recording view takes the Hell display's place, and the deep view's with it; back in the
// live view the deep view is there again.
TEST_F(DeepViewWindowTest, TheRecordingViewHidesItUntilTheLiveViewComesBack) {
  Start("deep-view = on\n");
  Click(C::Button8);
  Hear(20);
  Click(C::Button9);
  w.window.ActionOf(C::PlayRecording1)->trigger();
  Settle();
  ASSERT_TRUE(w.Widget(C::Image1)->isVisible());
  EXPECT_FALSE(Panel()->isVisible());
  Click(C::Button10);
  EXPECT_TRUE(Panel()->isVisible());
  for (int k = 0; k < 10; ++k) EXPECT_FALSE(ChannelMark(k)->isVisible()) << k;
}

// The panels that open over the Hell display open over the deep view too.
TEST_F(DeepViewWindowTest, ThePanelsOpenOverIt) {
  Start("deep-view = on\n");
  for (Component panel : {C::Panel1, C::Panel2, C::Panel5, C::Panel7}) {
    w.ShowPanel(panel);
    Settle();
    QWidget* panelWidget = w.Widget(panel);
    QWidget* top = w.window.Content()->childAt(panelWidget->geometry().center());
    EXPECT_TRUE(top == panelWidget || panelWidget->isAncestorOf(top)) << NameOf(panel);
    w.window.SetVisible(panel, false);
    w.window.SetEnabled(panel, false);
  }
}

// At any zoom the picture covers the Hell display's pixels and the numbers stand in their gap.
TEST_F(DeepViewWindowTest, TheDeepViewFollowsTheZoom) {
  Start("deep-view = on\n");
  for (double zoom : {2.0, 1.5, 1.0}) {
    w.window.SetZoom(zoom);
    Settle();
    EXPECT_EQ(InContent(Picture()), w.Widget(C::Image2)->geometry()) << zoom;
    EXPECT_EQ(Panel()->View()->width(), Picture()->width()) << zoom;
    EXPECT_LT(InContent(Mark(9)).bottom(), w.Widget(C::Image2)->geometry().bottom() + 1) << zoom;
    EXPECT_LT(InContent(Mark(0)).right(), w.Widget(C::Label7)->geometry().left()) << zoom;
  }
}

}  // namespace
}  // namespace tarnwick
