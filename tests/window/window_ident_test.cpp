// SPDX-License-Identifier: GPL-3.0-or-later
// The Set-Up panel and the Morse ident in the real window, with fake sound devices and serial
// port: the operator opens Set Up from the menu, types and chooses, and presses CW I/D while
// transmitting, with no port and with one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/file_nodes.h"
#include "ui_test_support.h"
#include "window/radio_group.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WindowIdentTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::Settle(); }
  void Press(Component button) {
    QTest::mouseClick(static_cast<QAbstractButton*>(w.Widget(button)), Qt::LeftButton);
  }
  QWidget* PortItem(int item) {
    return static_cast<RadioGroup*>(w.Widget(C::RadioGroup2))->Item(item);
  }
  void OpenSetUp() {
    w.window.ActionOf(C::SetUp1)->trigger();
    ASSERT_TRUE(w.Widget(C::Panel1)->isVisible());
  }

  testing::WindowStation w;
};

TEST_F(WindowIdentTest, SetUpFromTheMenuStoresWhatTheOperatorTypedAndChose) {
  ASSERT_TRUE(w.Start(""));
  ASSERT_EQ(w.shown.boxes.size(), 1u);  // no configuration yet
  OpenSetUp();
  EXPECT_EQ(w.window.FocusedControl(), C::Memo2);
  EXPECT_TRUE(static_cast<QAbstractButton*>(PortItem(4))->isChecked()) << "NONE";

  QTest::keyClicks(w.Widget(C::Memo2), "g4abc");
  EXPECT_EQ(w.window.Text(C::Memo2), "G4ABC");
  // The caret left inside the callsign does not move the port into it.
  w.window.SetSelection(C::Memo2, 2, 0);
  static_cast<QAbstractButton*>(PortItem(1))->click();
  Press(C::BitBtn1);

  EXPECT_EQ(FileText(w.folder.Path() / "QUAMBIX.INI"), "G4ABC COM2");
  EXPECT_EQ(w.State().Callsign, "G4ABC");
  EXPECT_EQ(w.State().PttPort, "COM2");
  EXPECT_EQ(w.serial.openPort, "COM2");
  EXPECT_FALSE(w.Widget(C::Panel1)->isVisible());
  EXPECT_EQ(w.window.FocusedControl(), C::Memo1);
  EXPECT_EQ(w.shown.boxes.size(), 1u);
}

TEST_F(WindowIdentTest, EscCancelsTheSetUpPanelAndEnterAcceptsIt) {
  ASSERT_TRUE(w.Start("G4ABC COM1"));
  OpenSetUp();
  QTest::keyClicks(w.Widget(C::Memo2), "XYZ");
  QTest::keyClick(w.Widget(C::Memo2), Qt::Key_Escape);
  EXPECT_FALSE(w.Widget(C::Panel1)->isVisible());
  EXPECT_EQ(FileText(w.folder.Path() / "QUAMBIX.INI"), "G4ABC COM1");
  EXPECT_EQ(w.State().Callsign, "G4ABC");

  OpenSetUp();
  EXPECT_EQ(w.window.Text(C::Memo2), "G4ABC");
  static_cast<QAbstractButton*>(PortItem(3))->click();
  QTest::keyClick(PortItem(3), Qt::Key_Return);
  EXPECT_FALSE(w.Widget(C::Panel1)->isVisible());
  EXPECT_EQ(FileText(w.folder.Path() / "QUAMBIX.INI"), "G4ABC COM4");
  EXPECT_EQ(w.State().PttPort, "COM4");
}

// A callsign of two words is refused with a box, and the panel stays as the operator left it
// to be put right; it used to be stored merged into another station's call.
TEST_F(WindowIdentTest, SetUpRefusesACallsignOfTwoWordsAndStaysOpen) {
  ASSERT_TRUE(w.Start("G4XYZ COM1"));
  OpenSetUp();
  w.window.Clear(C::Memo2);
  QTest::keyClicks(w.Widget(C::Memo2), "g4abc p");
  Press(C::BitBtn1);
  ASSERT_EQ(w.shown.boxes.size(), 1u);
  EXPECT_EQ(w.shown.boxes[0].text, "Invalid Callsign !\nEnter one word of at most 14 characters");
  EXPECT_TRUE(w.Widget(C::Panel1)->isVisible());
  EXPECT_TRUE(w.Widget(C::Panel1)->isEnabled());
  EXPECT_EQ(w.window.Text(C::Memo2), "G4ABC P");
  EXPECT_EQ(w.window.FocusedControl(), C::Memo2);
  EXPECT_EQ(FileText(w.folder.Path() / "QUAMBIX.INI"), "G4XYZ COM1");
  EXPECT_EQ(w.State().Callsign, "G4XYZ");

  QTest::keyClick(w.Widget(C::Memo2), Qt::Key_Backspace);
  QTest::keyClick(w.Widget(C::Memo2), Qt::Key_Backspace);
  Press(C::BitBtn1);
  EXPECT_FALSE(w.Widget(C::Panel1)->isVisible());
  EXPECT_EQ(FileText(w.folder.Path() / "QUAMBIX.INI"), "G4ABC COM1");
}

// OK over a FIFO named "QUAMBIX.INI" used to open it for writing: with no reader the window
// froze until one came, and with one the configuration went into the pipe while OK reported
// success. It is refused without being opened, with the usual box.
TEST_F(WindowIdentTest, SetUpOverAFifoIsRefusedWithoutTouchingIt) {
  ASSERT_TRUE(w.Start(""));
  const std::filesystem::path config = w.folder.Path() / "QUAMBIX.INI";
  testing::WaitingFifo fifo(config);
  ASSERT_TRUE(fifo.Ready());
  testing::OpenWatch watch(config);
  OpenSetUp();
  QTest::keyClicks(w.Widget(C::Memo2), "g4abc");
  static_cast<QAbstractButton*>(PortItem(0))->click();
  Press(C::BitBtn1);
  ASSERT_EQ(w.shown.boxes.size(), 2u);  // the first said there was no configuration
  EXPECT_TRUE(w.shown.boxes[1].text.starts_with("Cannot create file " + config.string()))
      << w.shown.boxes[1].text;
  EXPECT_EQ(fifo.Received(), "");
  EXPECT_EQ(watch.Opens(), 0);
  EXPECT_EQ(w.State().Callsign, "");
  EXPECT_EQ(w.State().PttPort, "NONE");
  EXPECT_EQ(w.serial.openPort, "");
}

TEST_F(WindowIdentTest, CwIdWithNoPortPlaysTheClipAndGivesTheButtonsBack) {
  ASSERT_TRUE(w.Start("E NONE"));
  Press(C::Button4);
  ASSERT_TRUE(w.PlayOneBlock());
  Press(C::Button3);
  for (C b : {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7}) {
    EXPECT_FALSE(w.Widget(b)->isEnabled()) << NameOf(b);
  }
  const int pressedAt = w.playback.BlocksPlayed();
  for (int b = 0; b < 15 + 2; ++b) ASSERT_TRUE(w.PlayOneBlock()) << b;
  EXPECT_FALSE(w.State().IdentAudioActive);
  for (C b : {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7}) {
    EXPECT_TRUE(w.Widget(b)->isEnabled()) << NameOf(b);
  }
  EXPECT_EQ(w.window.FocusedControl(), C::Memo1);
  const std::vector<std::int16_t> played = w.playback.Played();
  const auto first = played.begin() + static_cast<std::ptrdiff_t>(pressedAt + 2) * kBlockLength;
  EXPECT_TRUE(std::equal(first, first + 15 * kBlockLength, w.State().IdentAudio.begin()));
}

TEST_F(WindowIdentTest, CwIdWithAPortKeysTheLineOnThePreciseTimerWhileTheSoundWaits) {
  ASSERT_TRUE(w.Start("E COM1"));
  EXPECT_EQ(w.window.TimerOf(C::Timer3)->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(w.window.TimerOf(C::Timer3)->interval(), 67);
  Press(C::Button4);
  ASSERT_TRUE(w.PlayOneBlock());
  w.serial.log.clear();
  Press(C::Button3);
  EXPECT_TRUE(w.Widget(C::Panel2)->isVisible());
  EXPECT_TRUE(w.playback.IsPaused());
  EXPECT_FALSE(w.PlayOneBlock()) << "no block completes while keying";

  // "DE E" is 27 ticks, about 1.8 s.
  ASSERT_TRUE(testing::WaitUntil([&] { return !w.Widget(C::Panel2)->isVisible(); }, 6000));
  std::vector<std::string> dtr;
  for (const std::string& e : w.serial.log) {
    if (e.rfind("dtr", 0) == 0) dtr.push_back(e);
  }
  // D, E and E: five elements, each one key-down and one key-up.
  const std::vector<std::string> expected = {"dtr on",  "dtr off", "dtr on",  "dtr off", "dtr on",
                                             "dtr off", "dtr on",  "dtr off", "dtr on",  "dtr off"};
  EXPECT_EQ(dtr, expected);
  EXPECT_FALSE(w.serial.dtr);
  EXPECT_TRUE(w.serial.rts);
  EXPECT_FALSE(w.playback.IsPaused());
  EXPECT_TRUE(w.PlayOneBlock()) << "the Hell signal goes on";
}

}  // namespace
}  // namespace tarnwick
