// SPDX-License-Identifier: GPL-3.0-or-later
// Sending from the window: the operator types into the transmit text, presses Tx ON, and the
// station, on the real window with fake sound devices and serial port, plays the text element
// by element, one block per played buffer, with PTT and the key line on the serial port.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "station/transmission_render.h"
#include "transmitter/element_queue.h"
#include "ui_test_support.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;

// The elements a text goes out as from an empty queue, the extra element at the end included.
std::vector<std::int16_t> ElementsOf(std::string_view text) {
  auto s = std::make_unique<StationState>();
  s->SpeedFactor = 1;
  for (char c : text) AppendGlyph(*s, static_cast<unsigned char>(c));
  return std::vector<std::int16_t>(s->ElementQueue.begin() + 1,
                                   s->ElementQueue.begin() + s->QueueCount + 1);
}

bool IsSilent(const std::vector<std::int16_t>& samples, int block) {
  const auto first = samples.begin() + static_cast<std::ptrdiff_t>(block) * kBlockLength;
  return std::all_of(first, first + kBlockLength, [](std::int16_t v) { return v == 0; });
}

class WindowTransmitTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::Settle(); }
  void Press(Component button) {
    QTest::mouseClick(static_cast<QAbstractButton*>(w.Widget(button)), Qt::LeftButton);
  }

  testing::WindowStation w;
};

TEST_F(WindowTransmitTest, TypedTextGoesOutOneElementPerBlockWithPttAndKeyLine) {
  ASSERT_TRUE(w.Start("G4ABC COM1"));
  ASSERT_EQ(w.serial.openPort, "COM1");
  QTest::keyClicks(w.Widget(C::Memo1), "cq");
  ASSERT_EQ(w.window.Text(C::Memo1), "CQ");

  Press(C::Button4);
  // The lines after refill k (k = 1, 2, ...), which builds block k + 1; entry 0 is Tx ON.
  std::vector<bool> rtsAfterRefill{w.serial.rts};
  std::vector<bool> dtrAfterRefill{w.serial.dtr};
  auto record = [&] {
    rtsAfterRefill.push_back(w.serial.rts);
    dtrAfterRefill.push_back(w.serial.dtr);
  };

  // The refill is posted to the window's thread: the played buffer comes back only once the
  // window's event loop has run it, one step between the window's own events.
  ASSERT_TRUE(w.playback.PlayOne());
  EXPECT_EQ(w.playback.QueuedIndexes().size(), 1u);
  ASSERT_TRUE(testing::WaitUntil([&] { return w.playback.QueuedIndexes().size() == 2; }));
  record();

  auto serve = [&] {
    if (!w.PlayOneBlock()) return false;
    record();
    return true;
  };
  const std::vector<std::int16_t> elements = ElementsOf("CQ");
  for (int i = 0; i < 2 * static_cast<int>(elements.size()); ++i) {
    if (w.window.TextLength(C::Memo1) == 0 && w.State().QueueCount == 0) break;
    ASSERT_TRUE(serve()) << "notification " << i + 2;
  }
  ASSERT_EQ(w.window.TextLength(C::Memo1), 0);
  ASSERT_EQ(w.State().QueueCount, 0);
  // The two buffers still queued hold the last element's block and a silent one; then one
  // more silent block.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(serve());

  Press(C::Button5);
  EXPECT_FALSE(w.serial.rts) << "PTT released by Tx OFF";
  EXPECT_FALSE(w.serial.dtr);
  EXPECT_FALSE(w.playback.PlayOne()) << "playback is paused";

  // Two silent blocks from Tx ON, the silent first refill that takes the C, then one block per
  // element, then silence.
  const std::vector<std::int16_t> played = w.playback.Played();
  const int blocks = w.playback.BlocksPlayed();
  ASSERT_EQ(blocks, 3 + static_cast<int>(elements.size()) + 1);
  auto toneIn = [&](int block) {
    const int e = block - 3;
    return e >= 0 && e < static_cast<int>(elements.size()) && elements[e] == 1;
  };
  for (int b = 0; b < blocks; ++b) EXPECT_EQ(IsSilent(played, b), !toneIn(b)) << "block " << b;

  // The key line follows each element as its block is built, so it leads the audio by the
  // one buffer still playing; PTT stays on all through.
  ASSERT_EQ(static_cast<int>(dtrAfterRefill.size()), blocks + 1);
  for (int k = 0; k <= blocks; ++k) {
    EXPECT_EQ(dtrAfterRefill[k], toneIn(k + 1)) << "after refill " << k;
    EXPECT_TRUE(rtsAfterRefill[k]) << "after refill " << k;
  }

  // Sample for sample what `tarnwick-cli send` writes for the same text.
  std::vector<std::int16_t> rendered;
  ASSERT_TRUE(RenderTransmission("CQ", 1, w.folder.Path().string(), [&](const AudioBlock& b) {
    rendered.insert(rendered.end(), b.begin(), b.end());
    return true;
  }));
  EXPECT_TRUE(played == rendered);
}

// The clipboard is the user's: what the station takes out of the transmit text to send is not
// put on it, so text copied elsewhere is still there to paste after the characters have gone.
TEST_F(WindowTransmitTest, SendingLeavesTheClipboardAsTheUserLeftIt) {
  ASSERT_TRUE(w.Start("G4ABC NONE"));
  QGuiApplication::clipboard()->setText(QStringLiteral("copied by the user"));
  QTest::keyClicks(w.Widget(C::Memo1), "test");
  Press(C::Button4);
  for (int i = 0; i < 400 && w.window.TextLength(C::Memo1) > 1; ++i) {
    ASSERT_TRUE(w.PlayOneBlock());
  }
  ASSERT_EQ(w.window.Text(C::Memo1), "T") << "three characters taken for sending";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied by the user"));
  Press(C::Button5);
}

}  // namespace
}  // namespace tarnwick
