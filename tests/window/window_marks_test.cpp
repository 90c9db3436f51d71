// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells the operator beyond its components: each slider's value, the numbers
// and frequencies of the Hell channels, and the release in the About box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QToolTip>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window/main_window.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::Settle;

class WindowMarksTest : public ::testing::Test {
 protected:
  void SetUp() override { shown.Show(); }
  QLabel* Mark(const QString& name) { return window.Content()->findChild<QLabel*>(name); }
  QRect Place(Component c) {
    const layout::ComponentLayout& row = layout::LayoutOf(c);
    return QRect(row.x, row.y, row.width, row.height);
  }

  testing::ShownWindow shown;
  MainWindow& window = shown.window;
};

TEST_F(WindowMarksTest, EachVerticalSliderShowsItsPositionAsANumber) {
  const struct {
    Component slider;
    const char* readout;
    int start;
  } sliders[] = {{C::TrackBar1, "TrackBar1Readout", 10}, {C::TrackBar3, "TrackBar3Readout", 0}};
  for (const auto& s : sliders) {
    QLabel* readout = Mark(s.readout);
    ASSERT_NE(readout, nullptr) << s.readout;
    EXPECT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->text(), QString::number(s.start));
    for (int position : {100, 37, 1}) {
      window.SetPosition(s.slider, position);
      EXPECT_EQ(readout->text(), QString::number(position)) << s.readout;
      // The widest number stands whole in its place.
      EXPECT_GE(readout->width(), readout->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    }
    // Between the slider's "Min." and "Max.", beside the slider.
    const QRect sliderPlace = Place(s.slider);
    EXPECT_GE(readout->x(), sliderPlace.right() + 1);
    EXPECT_GT(readout->y(), sliderPlace.top());
    EXPECT_LT(readout->geometry().bottom(), sliderPlace.bottom());
  }
}

// The numbers stand each beside the middle of its channel's 28 rows of the Hell display, its
// frequencies in a tooltip, and nothing of the layout moves or is covered for them.
TEST_F(WindowMarksTest, TheHellChannelsAreNumberedBesideThePictureWithTheirFrequencies) {
  const QRect hell = Place(C::Image2);
  std::vector<QLabel*> marks;
  for (int channel = 0; channel < 10; ++channel) {
    QLabel* mark = Mark(QStringLiteral("ChannelMark%1").arg(channel));
    ASSERT_NE(mark, nullptr) << channel;
    marks.push_back(mark);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), QString::number(channel));
    EXPECT_GE(mark->x(), hell.right() + 1) << "beside the picture, not on it";
    const int middle = mark->geometry().center().y();
    EXPECT_GE(middle, hell.top() + 28 * channel + 10) << channel;
    EXPECT_LE(middle, hell.top() + 28 * channel + 18) << channel;
  }
  EXPECT_EQ(marks[5]->toolTip(), "Channel 5\n995.9 to 999.9 Hz");
  EXPECT_EQ(marks[0]->toolTip(), "Channel 0\n969.0 to 973.0 Hz");
  EXPECT_EQ(marks[9]->toolTip(), "Channel 9\n1017.4 to 1021.5 Hz");

  std::vector<QLabel*> all = marks;
  all.push_back(Mark("TrackBar1Readout"));
  all.push_back(Mark("TrackBar3Readout"));
  for (const QLabel* mark : all) {
    EXPECT_TRUE(QRect(QPoint(0, 0), window.Content()->size()).contains(mark->geometry()));
    for (const layout::ComponentLayout& row : layout::kComponents) {
      if (row.parent != C::Form1 || row.kind == ComponentKind::Window || row.width == 0 ||
          !row.shown) {
        continue;
      }
      EXPECT_FALSE(mark->geometry().intersects(Place(row.component)))
          << mark->objectName().toStdString() << " covers " << NameOf(row.component);
    }
  }
}

TEST_F(WindowMarksTest, TheChannelNumbersGoWithTheLiveHellDisplayAndScaleWithIt) {
  QLabel* five = Mark("ChannelMark5");
  window.SetVisible(C::Image2, false);  // the recording view: its wider picture stands there
  EXPECT_FALSE(five->isVisible());
  window.SetVisible(C::Image2, true);
  EXPECT_TRUE(five->isVisible());
  const QRect atOne = five->geometry();
  window.SetZoom(2.0);
  Settle();
  EXPECT_EQ(five->geometry(), QRect(atOne.topLeft() * 2, atOne.size() * 2));
  window.SetZoom(1.0);
}

// The system clock's word stands in the strip at the top while the clock is not to be trusted,
// in a gap of the layout: no component is covered, the schedule's strip neither.
TEST_F(WindowMarksTest, TheClockWordStandsInTheTopStripWithoutCoveringAnything) {
  QLabel* clock = Mark("ClockMark");
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(clock->isVisible());
  window.ShowClockNote("Clock not synchronised", "The system clock is not synchronised: ...");
  EXPECT_TRUE(clock->isVisible());
  EXPECT_EQ(clock->text(), "Clock not synchronised");
  EXPECT_EQ(clock->toolTip(), "The system clock is not synchronised: ...");
  const QRect place(layout::kClockMark.x, layout::kClockMark.y, layout::kClockMark.width,
                    layout::kClockMark.height);
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.parent != C::Form1 || row.width == 0 || row.component == C::Form1) continue;
    EXPECT_FALSE(place.intersects(Place(row.component))) << NameOf(row.component);
  }
  // Its words fit its place, and are drawn about as large as the caption under it ("Send
  // Buffer Index"), at the layout's own size and grown for a large screen.
  const auto* caption =
      window.Content()->findChild<QLabel*>(QString::fromStdString(std::string(NameOf(C::Label8))));
  ASSERT_NE(caption, nullptr);
  for (double zoom : {1.0, 2.0, 5.0}) {
    window.SetZoom(zoom);
    Settle();
    EXPECT_LE(clock->fontMetrics().horizontalAdvance(clock->text()), clock->width()) << zoom;
    EXPECT_GE(clock->fontMetrics().height(), caption->fontMetrics().height() * 8 / 10) << zoom;
    EXPECT_LE(clock->fontMetrics().height(), clock->height()) << zoom;
  }
  window.SetZoom(1.0);
  window.ShowClockNote("", "The system clock is synchronised (its error at most 0.004 s)");
  EXPECT_FALSE(clock->isVisible());
}

// Pointed at, the picture names the channel under the pointer.
TEST_F(WindowMarksTest, ThePictureTellsTheChannelUnderThePointer) {
  window.SetZoom(2.0);
  Settle();
  QWidget* hell = window.WidgetOf(C::Image2);
  const struct {
    int row;
    const char* tip;
  } cases[] = {{5 * 28 + 3, "Channel 5\n995.9 to 999.9 Hz"},
               {27, "Channel 0\n969.0 to 973.0 Hz"},
               {279, "Channel 9\n1017.4 to 1021.5 Hz"}};
  for (const auto& c : cases) {
    const QPoint at(100, 2 * c.row + 1);
    QHelpEvent help(QEvent::ToolTip, at, hell->mapToGlobal(at));
    QApplication::sendEvent(hell, &help);
    EXPECT_EQ(QToolTip::text(), c.tip) << c.row;
    QToolTip::hideText();
  }
  window.SetZoom(1.0);
}

// The channel's tip, pointed at by its number or in the picture, stands beside the picture,
// level with the channel: at the pointer it covered the received text, the newest of which the
// picture draws at its right edge. On the laptop's screen, maximised, and on the 4K screen, with
// the rig's dial told (the longest tip) and without.
TEST_F(WindowMarksTest, AChannelsTipStandsBesideThePictureLevelWithTheChannel) {
  const struct {
    const char* screen;
    double dialHz;
  } cases[] = {{"laptop", 0.0}, {"laptop", 14070000.0}, {"4K", 0.0}, {"4K", 14070000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.dialHz > 0 ? " with the dial" : ""));
    QScreen* screen = testing::ScreenNamed(c.screen);
    if (screen == nullptr) GTEST_SKIP() << "needs the offscreen platform's two screens";
    window.setScreen(screen);
    window.setGeometry(screen->availableGeometry());
    window.SetZoom(std::nullopt);
    window.ShowTuning(Tuning{c.dialHz, 0.0, 0.0});
    Settle();
    QWidget* hell = window.WidgetOf(C::Image2);
    const QRect picture(hell->mapToGlobal(QPoint(0, 0)), hell->size());
    for (int channel : {0, 4, 9}) {
      QLabel* number = Mark(QStringLiteral("ChannelMark%1").arg(channel));
      const int level = number->mapToGlobal(number->rect().center()).y();
      const QPoint inPicture(hell->width() - 5,
                             static_cast<int>((28 * channel + 14) * window.Zoom()));
      for (QWidget* pointed : {static_cast<QWidget*>(number), hell}) {
        const QPoint at = pointed == hell ? inPicture : number->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, pointed->mapToGlobal(at));
        QApplication::sendEvent(pointed, &help);
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
        }
        ASSERT_NE(tip, nullptr) << channel;
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Channel %1").arg(channel)));
        EXPECT_FALSE(tip->geometry().intersects(picture)) << "channel " << channel;
        EXPECT_LE(tip->geometry().top(), level) << channel;
        EXPECT_GE(tip->geometry().bottom(), level) << channel;
        EXPECT_TRUE(screen->availableGeometry().contains(tip->frameGeometry())) << channel;
        QToolTip::hideText();
        Settle();
      }
    }
  }
  window.ShowTuning(Tuning{});
  window.setScreen(testing::ScreenNamed("4K"));
  window.SetZoom(1.0);
}

// The caption keeps its "(V1.2)"; the program's own release is told under File, About.
TEST_F(WindowMarksTest, AboutTellsTheReleaseWithoutHoldingUpTheStation) {
  QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
  EXPECT_EQ(window.windowTitle(), "Halvaren Tarnwick Program (V1.2)");
  QAction* about = nullptr;
  for (QAction* item : window.ActionOf(C::SendFile1)->menu()->actions()) {
    if (item->text() == "&About Tarnwick") about = item;
  }
  ASSERT_NE(about, nullptr);
  about->trigger();
  Settle();
  auto* box = window.findChild<QMessageBox*>("AboutBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(box->text().startsWith("Tarnwick 0.1\n")) << box->text().toStdString();
  box->close();
  Settle();
}

}  // namespace
}  // namespace tarnwick
