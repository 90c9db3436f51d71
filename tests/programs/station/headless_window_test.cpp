// SPDX-License-Identifier: GPL-3.0-or-later
// The station on the window in memory whose timers tick on a plain QCoreApplication's event
// loop, as `tarnwick --headless` runs it: no QGuiApplication, so no platform plugin and no font
// database. Its timing is held to the window's own: the same handlers at the same ticks, the
// keyed ident on its precise 67 ms timer, the refill of each played buffer, the receive poll
// woken by each captured block.
#include "programs/station/headless_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/window_layout.h"
#include "fakes/event_loop_wait.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "publish/grabs/band_history.h"
#include "publish/pictures/grab_pictures.h"
#include "publish/pictures/picture_grabber.h"
#include "station/station.h"
#include "window/qt_window_thread.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::WaitUntil;

// The station as the headless program builds it, with fake devices in a temporary folder.
struct HeadlessStation {
  testing::TempFolder folder;
  testing::FakeCaptureDevice capture;
  testing::FakePlaybackDevice playback;
  testing::FakeSerialLines serial;
  testing::FakeClock clock;
  QtWindowThread windowThread;
  std::ostringstream log;
  HeadlessWindow window{log};
  std::unique_ptr<Station> station;

  bool Start(const std::string& config) {
    if (!config.empty()) std::ofstream(folder.Path() / "QUAMBIX.INI") << config;
    station = std::make_unique<Station>(
        window, StationDevices{capture, playback, serial, clock, windowThread}, folder.Path());
    window.Attach(*station);
    windowThread.ShowErrorsIn(&window);
    window.Activate();
    return WaitUntil([&] { return window.IsEnabled(C::Timer2); });
  }
  StationState& State() { return station->State(); }
  // One played buffer, refilled on the event loop as the window refills it.
  bool PlayOneBlock() {
    if (!playback.PlayOne()) return false;
    return WaitUntil([&] { return playback.QueuedIndexes().size() == 2; });
  }
};

TEST(HeadlessWindow, RunsWithNoGuiApplication) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
}

TEST(HeadlessWindow, StartUpRunsFromTheLoopAndItsBoxIsOneLine) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("")) << h.log.str();
  EXPECT_TRUE(h.window.IsEnabled(C::Button4));
  EXPECT_FALSE(h.window.IsEnabled(C::Button5));
  EXPECT_TRUE(h.capture.IsCapturing());
  EXPECT_EQ(h.log.str(),
            "tarnwick: No Configuration File ! - Run Set Up if you want to Transmit\n");
}

// The same intervals and kinds as the window's timers, which its tests time.
TEST(HeadlessWindow, TimersTickAsTheWindowsDoAndARunningOneIsNotRestarted) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("G4ABC NONE"));
  for (const layout::TimerLayout& t : layout::kTimers) {
    SCOPED_TRACE(NameOf(t.timer));
    if (t.timer == layout::kHandOverTimer) {
      EXPECT_EQ(h.window.TimerOf(t.timer), nullptr) << "woken by the capture, not a clock";
      continue;
    }
    const QTimer* timer = h.window.TimerOf(t.timer);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), t.intervalMs);
    EXPECT_EQ(timer->timerType(), t.precise ? Qt::PreciseTimer : Qt::CoarseTimer);
  }
  h.window.SetEnabled(C::Timer6, true);
  QThread::msleep(600);
  h.window.SetEnabled(C::Timer6, true);
  EXPECT_LT(h.window.TimerOf(C::Timer6)->remainingTime(), 500) << "enabled again, not restarted";
  h.window.SetEnabled(C::Timer6, false);
  EXPECT_FALSE(h.window.IsEnabled(C::Timer6));
}

// Each captured block wakes the receive poll, which analyses it; none is analysed while the
// poll is off, and switched on it looks once for what came meanwhile.
TEST(HeadlessWindow, EachCapturedBlockIsAnalysedAndThePollCatchesUpWhenSwitchedOn) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("G4ABC NONE"));
  int analysed = 0;
  h.station->WatchSpectrum([&](const SpectrumRowArray&) { ++analysed; });
  AudioBlock tone{};
  for (int i = 0; i < kBlockLength; ++i) tone[i] = static_cast<std::int16_t>(i % 11 * 1000);
  ASSERT_TRUE(h.capture.Finish(tone));
  ASSERT_TRUE(WaitUntil([&] { return analysed == 1; }));
  ASSERT_TRUE(h.capture.Finish(tone));
  ASSERT_TRUE(WaitUntil([&] { return analysed == 2; }));

  h.window.SetEnabled(C::Timer2, false);
  ASSERT_TRUE(h.capture.Finish(tone));
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(analysed, 2);
  h.window.SetEnabled(C::Timer2, true);
  EXPECT_TRUE(WaitUntil([&] { return analysed == 3; }));
}

TEST(HeadlessWindow, CwIdWithNoPortPlaysTheClipInTheRefills) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("E NONE"));
  h.station->Button4Click();
  ASSERT_TRUE(h.PlayOneBlock());
  h.station->Button3Click();
  const int pressedAt = h.playback.BlocksPlayed();
  for (int b = 0; b < 15 + 2; ++b) ASSERT_TRUE(h.PlayOneBlock()) << b;
  EXPECT_FALSE(h.State().IdentAudioActive);
  EXPECT_TRUE(h.window.IsEnabled(C::Button3));
  const std::vector<std::int16_t> played = h.playback.Played();
  const auto first = played.begin() + static_cast<std::ptrdiff_t>(pressedAt + 2) * kBlockLength;
  EXPECT_TRUE(std::equal(first, first + 15 * kBlockLength, h.State().IdentAudio.begin()));
}

TEST(HeadlessWindow, CwIdWithAPortKeysTheLineOnThePreciseTimerWhileTheSoundWaits) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("E COM1"));
  h.station->Button4Click();
  ASSERT_TRUE(h.PlayOneBlock());
  h.serial.log.clear();
  QElapsedTimer keyed;
  keyed.start();
  h.station->Button3Click();
  EXPECT_TRUE(h.window.IsVisible(C::Panel2));
  EXPECT_TRUE(h.playback.IsPaused());
  EXPECT_FALSE(h.PlayOneBlock()) << "no block completes while keying";

  // "DE E" is 27 ticks of 67 ms, about 1.8 s.
  ASSERT_TRUE(WaitUntil([&] { return !h.window.IsVisible(C::Panel2); }, 6000));
  EXPECT_GE(keyed.elapsed(), 26 * 67);
  std::vector<std::string> dtr;
  for (const std::string& e : h.serial.log) {
    if (e.rfind("dtr", 0) == 0) dtr.push_back(e);
  }
  // D, E and E: five elements, each one key-down and one key-up.
  const std::vector<std::string> expected = {"dtr on",  "dtr off", "dtr on",  "dtr off", "dtr on",
                                             "dtr off", "dtr on",  "dtr off", "dtr on",  "dtr off"};
  EXPECT_EQ(dtr, expected);
  EXPECT_FALSE(h.serial.dtr);
  EXPECT_TRUE(h.serial.rts);
  EXPECT_FALSE(h.playback.IsPaused());
  EXPECT_TRUE(h.PlayOneBlock()) << "the Hell signal goes on";
}

// An error escaping a handler is told as a line and the loop goes on with the next event: a
// transmission started after it is refilled block by block.
TEST(HeadlessWindow, AnErrorInAHandlerIsToldAndTheStationGoesOn) {
  HeadlessStation h;
  ASSERT_TRUE(h.Start("G4ABC NONE"));
  bool failed = false;
  h.station->WatchSpectrum([&](const SpectrumRowArray&) {
    failed = true;
    throw std::runtime_error("a watcher that failed");
  });
  const AudioBlock silence{};
  ASSERT_TRUE(h.capture.Finish(silence));
  ASSERT_TRUE(WaitUntil([&] { return failed; }));
  h.station->Button4Click();
  EXPECT_TRUE(h.PlayOneBlock());
  EXPECT_TRUE(h.PlayOneBlock());
  EXPECT_NE(h.log.str().find("The last action was stopped by an error: a watcher that failed - "
                             "The station goes on."),
            std::string::npos)
      << h.log.str();
}

// The published pictures' writing needs no QGuiApplication: Qt's own text, asked for without
// one, aborted the program at the first grab.
TEST(HeadlessWindow, TheGrabsCaptionsAndScalesAreWrittenWithoutAGuiApplication) {
  PixelSurface hell(521, 280);
  hell.FillWhite();
  const std::vector<ScaleMark> times{{100, "19:30"}};
  const QImage image = HellGrabImage(
      hell,
      {"G4ABC  IO91WM  Hell  2026-12-16 19:15 to 20:00 UTC", "FT-817, 500 Hz filter  40 m dipole"},
      {{10, "971.0 Hz"}}, &times);
  ASSERT_FALSE(image.isNull());
  const auto darkIn = [&image](const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
  };
  EXPECT_GT(darkIn(QRect(0, 1, 300, kGrabCaptionLineHeight)), 100) << "the caption's first line";
  EXPECT_GT(darkIn(QRect(0, 1 + kGrabCaptionLineHeight, 200, kGrabCaptionLineHeight)), 60)
      << "its second line";
  EXPECT_GT(darkIn(QRect(0, kGrabAreaTop, kGrabAreaLeft - 8, 20)), 20) << "the scale's label";
  EXPECT_GT(darkIn(QRect(kGrabAreaLeft + 70, kGrabAreaTop + 280 + 4, 60, kGrabTimeScaleHeight - 4)),
            15)
      << "the time scale's label";
  EXPECT_EQ(darkIn(QRect(kGrabAreaLeft, kGrabAreaTop, 521, 280)), 0) << "the picture untouched";
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  // Qt Core's application, as the headless station has it.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
