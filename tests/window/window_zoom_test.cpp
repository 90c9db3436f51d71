// SPDX-License-Identifier: GPL-3.0-or-later
// The window's zoom on the screens it meets: the restored window at the desktop's own text
// size, the menu bar, boxes, dialog and tips growing with the layout on a large screen, and a
// fixed zoom larger than the screen capped at what fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QToolTip>
#include <cmath>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window/main_window.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::ScreenNamed;
using testing::Settle;

class WindowZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScreenNamed("4K") == nullptr || ScreenNamed("laptop") == nullptr) {
      GTEST_SKIP() << "needs the offscreen platform's two screens (offscreen_screens.json)";
    }
    shown.Show();
  }
  void TearDown() override {
    window.SetZoom(1.0);
    Settle();
  }
  int Scaled(int pixels, double zoom) { return static_cast<int>(std::lround(pixels * zoom)); }

  testing::ShownWindow shown;
  MainWindow& window = shown.window;
};

// At the layout's own pixels the restored window is its laid-out 450 x 368 and scrolls; fitting
// the window, it opens where its text is the desktop's size, and a fixed zoom shows the whole
// layout at that zoom.
TEST_F(WindowZoomTest, TheRestoredWindowIsAsLargeAsTheDesktopsTextAndTheLayoutsOwnOnlyAtOne) {
  const QSize frame = window.frameGeometry().size() - window.size();
  EXPECT_EQ(window.RestoredSize() + frame, QSize(450, 368));

  window.SetZoom(std::nullopt);
  const double desktop = QFontInfo(QApplication::font()).pointSizeF() / layout::kFontPointSize;
  EXPECT_NEAR(window.DesktopZoom(), desktop, 1e-9);
  const QSize restored = window.RestoredSize();
  EXPECT_EQ(restored.width(), Scaled(layout::kContentWidth, desktop));
  window.showNormal();
  window.resize(restored);
  Settle();
  EXPECT_NEAR(window.Zoom(), desktop, 0.01);
  // The test: the text the operator reads is the desktop's size.
  EXPECT_NEAR(window.WidgetOf(C::Label1)->fontInfo().pixelSize(),
              QFontInfo(QApplication::font()).pixelSize(), 1);
  EXPECT_GT(window.Zoom(), 450.0 / layout::kContentWidth) << "no smaller than the old window";

  window.SetZoom(2.0);
  EXPECT_EQ(window.RestoredSize().width(), 2 * layout::kContentWidth);
  EXPECT_GT(window.RestoredSize().height(), 2 * layout::kContentHeight);
}

// On a 3840 x 2160 screen the layout is zoomed about five times: the menu bar and its menus,
// the message boxes, the file dialog and the tooltips grow with it, and so do the panels'
// captions; in a small window they keep the desktop's size.
TEST_F(WindowZoomTest, OnALargeScreenMenusBoxesDialogsAndTipsGrowWithTheLayout) {
  // A box of start-up's, already open while the window is still small.
  QMessageBox open(QMessageBox::Warning, "Halvaren Tarnwick Program", "No Configuration File !",
                   QMessageBox::Ok);
  open.show();
  Settle();
  window.SetZoom(std::nullopt);
  window.showNormal();
  window.resize(3840, 2100);
  Settle();
  const double zoom = window.Zoom();
  ASSERT_GT(zoom, 4.5);
  const double layoutPoints = layout::kFontPointSize * zoom;
  EXPECT_NEAR(window.menuBar()->font().pointSizeF(), layoutPoints, 0.01);
  EXPECT_NEAR(window.ActionOf(C::Recording1)->menu()->font().pointSizeF(), layoutPoints, 0.01);
  // Every caption of every menu stands whole, none cut short by the larger font.
  for (Component menu : {C::SendFile1, C::Recording1, C::Beaconing1}) {
    QMenu* popup = window.ActionOf(menu)->menu();
    popup->popup(QPoint(0, 0));
    Settle();
    const QFontMetrics metrics(popup->font());
    for (QAction* item : popup->actions()) {
      const int text = metrics.horizontalAdvance(item->text().remove('&'));
      // The style's check-mark column before the text is about a line high.
      EXPECT_GE(popup->actionGeometry(item).width(), text + metrics.height())
          << item->text().toStdString();
    }
    popup->hide();
  }
  QFileDialog* dialog = window.OpenDialog();  // made now, at the zoom the window has
  EXPECT_NEAR(dialog->font().pointSizeF(), layoutPoints, 0.01);
  const int dialogWidth = dialog->width();
  EXPECT_NEAR(QToolTip::font().pointSizeF(), layoutPoints, 0.01);
  QMessageBox box(QMessageBox::Warning, "Halvaren Tarnwick Program", "Cannot open COM Port",
                  QMessageBox::Ok);
  box.ensurePolished();  // where a box takes the font of its class, as it shows
  EXPECT_NEAR(box.font().pointSizeF(), layoutPoints, 0.01);
  EXPECT_NEAR(open.font().pointSizeF(), layoutPoints, 0.01);
  open.close();
  const auto* callsignTitle = window.WidgetOf(C::Label9);  // in the Set-Up panel
  EXPECT_NEAR(callsignTitle->font().pointSizeF(), layoutPoints, 0.01);
  // The menu bar's height came into the fit: the layout and the bar fill the window together.
  EXPECT_LE(window.menuBar()->height() + window.Content()->height(), window.height());

  window.resize(500, 400);
  Settle();
  ASSERT_LT(window.Zoom(), 1.0);
  const double desktopPoints = QFontInfo(QApplication::font()).pointSizeF();
  EXPECT_NEAR(window.menuBar()->font().pointSizeF(), layout::kFontPointSize, 0.01);
  QMessageBox small;
  small.ensurePolished();
  EXPECT_NEAR(small.font().pointSizeF(), desktopPoints, 0.01);
  EXPECT_NEAR(QToolTip::font().pointSizeF(), desktopPoints, 0.01);
  // The dialog grew with its text, so its fields are not crammed together.
  EXPECT_GT(dialogWidth, 4 * dialog->width());
}

// --scale 2 on a laptop's 1280 x 800 screen would hide the bottom row of buttons behind a scroll
// bar: the zoom is capped at what the screen holds, and stderr says so once.
TEST_F(WindowZoomTest, AFixedZoomLargerThanTheScreenIsCappedAtWhatFitsAndSaidOnce) {
  const struct {
    const char* screen;
    double asked;
    bool capped;
  } cases[] = {{"laptop", 2.0, true}, {"laptop", 1.5, false}, {"4K", 2.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.asked));
    QScreen* screen = ScreenNamed(c.screen);
    window.setScreen(screen);
    window.SetZoom(1.0);
    ::testing::internal::CaptureStderr();
    window.SetZoom(c.asked);
    window.SetZoom(c.asked);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const QSize room = screen->availableGeometry().size();
    if (c.capped) {
      EXPECT_LT(window.Zoom(), c.asked);
      EXPECT_GT(window.Zoom(), 0.9 * c.asked) << "no smaller than needed";
      EXPECT_NE(said.find("does not fit this 1280 x 800 screen"), std::string::npos) << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    } else {
      EXPECT_EQ(window.Zoom(), c.asked);
      EXPECT_EQ(said, "");
    }
    // Maximised, everything is on the screen without a scroll bar.
    EXPECT_LE(window.Content()->width(), room.width());
    EXPECT_LE(window.Content()->height() + window.menuBar()->sizeHint().height(), room.height());
  }
  window.setScreen(ScreenNamed("4K"));
}

}  // namespace
}  // namespace tarnwick
