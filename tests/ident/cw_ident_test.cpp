// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the ident through the station on its fakes: as audio in place of the Hell blocks,
// keyed on the serial key line, automatically every ten minutes, and as a beacon's closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using C = Component;

constexpr const char* kNoCallsign = "No Callsign !\nRun Set Up if you want to Transmit";
constexpr C kIdentButtons[] = {C::Button1, C::Button3, C::Button5, C::Button6, C::Button7};

class CwIdentTest : public ::testing::Test {
 protected:
  // Starts the station with `config` and goes on the air with `text` to send.
  void StartSending(const std::string& config, const std::string& text = "") {
    st = std::make_unique<FakeStation>(config);
    st->Start();
    st->controls.ClearBoxes();
    st->controls.InsertText(C::Memo1, text);
    st->station->Button4Click();
  }
  StationState& S() { return st->State(); }
  void Play(int blocks) {
    for (int i = 0; i < blocks; ++i) ASSERT_TRUE(st->PlayOneBlock()) << i;
  }
  std::vector<std::int16_t> PlayedBlock(int index) const {
    const std::vector<std::int16_t> all = st->playback.Played();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(index) * kBlockLength;
    return std::vector<std::int16_t>(first, first + kBlockLength);
  }
  std::vector<std::int16_t> IdentBlock(int index) {
    const auto first = S().IdentAudio.begin() + static_cast<std::ptrdiff_t>(index) * kBlockLength;
    return std::vector<std::int16_t>(first, first + kBlockLength);
  }
  // The index of the first played block from `from` on that is block 0 of the ident, or -1.
  int FindIdent(int from) {
    for (int b = from; b < st->playback.BlocksPlayed(); ++b) {
      if (PlayedBlock(b) == IdentBlock(0)) return b;
    }
    return -1;
  }
  bool AllEnabled(bool enabled) {
    return std::all_of(std::begin(kIdentButtons), std::end(kIdentButtons),
                       [&](C c) { return st->controls.IsEnabled(c) == enabled; });
  }
  std::vector<std::string> DtrLog() const {
    std::vector<std::string> dtr;
    for (const std::string& e : st->serial.log) {
      if (e.rfind("dtr", 0) == 0) dtr.push_back(e);
    }
    return dtr;
  }
  // The key line's writes the timeline should make from the line's state `on`: one per change.
  std::vector<std::string> ExpectedDtr(bool on) {
    std::vector<std::string> dtr;
    for (int t = 0; t < S().IdentTickCount; ++t) {
      const bool tick = S().IdentKeyTicks[t] == 1;
      if (tick != on) dtr.push_back(tick ? "dtr on" : "dtr off");
      on = tick;
    }
    return dtr;
  }

  std::unique_ptr<FakeStation> st;
};

TEST_F(CwIdentTest, AudioIdentPlaysItsBlocksInPlaceOfTheHellElementsThenTheTextGoesOn) {
  const struct {
    const char* config;
    int blocks;
  } cases[] = {{"E NONE", 15}, {"0000 NONE", 29}};
  for (const auto& c : cases) {
    StartSending(c.config, "I");
    Play(6);  // into the character
    const std::int32_t queued = S().QueueCount;
    const std::int16_t nextElement = S().ElementQueue[1];
    const int pressedAt = st->playback.BlocksPlayed();
    st->station->Button3Click();
    EXPECT_TRUE(AllEnabled(false)) << c.config;
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);

    // One refill per block of the clip; the buttons come back with the last one.
    for (int b = 0; b < c.blocks; ++b) {
      ASSERT_TRUE(S().IdentAudioActive) << c.config << " block " << b;
      Play(1);
      EXPECT_EQ(S().QueueCount, queued) << "the Hell text stands still";
    }
    EXPECT_FALSE(S().IdentAudioActive) << c.config;
    EXPECT_TRUE(AllEnabled(true)) << c.config;
    EXPECT_EQ(S().ElementQueue[1], nextElement);
    Play(1);
    EXPECT_EQ(S().QueueCount, queued - 1) << "the Hell text resumes with the element that was next";
    Play(2);

    // On the air: the clip's blocks one after the other, right after the two blocks that were
    // already queued when CW I/D was pressed.
    ASSERT_EQ(FindIdent(pressedAt), pressedAt + 2) << c.config;
    for (int b = 0; b < c.blocks; ++b) {
      EXPECT_EQ(PlayedBlock(pressedAt + 2 + b), IdentBlock(b)) << c.config << " block " << b;
    }
  }
}

TEST_F(CwIdentTest, KeyedIdentPausesTheSoundAndKeysTheTimelineTickByTick) {
  StartSending("G4ABC COM1", "I");
  Play(6);
  const std::int32_t queued = S().QueueCount;
  st->serial.log.clear();
  const bool keyedBefore = st->serial.dtr;

  st->station->Button3Click();
  EXPECT_TRUE(st->playback.IsPaused());
  EXPECT_TRUE(st->controls.IsVisible(C::Panel2));
  EXPECT_TRUE(st->controls.IsEnabled(C::Timer3));
  EXPECT_TRUE(st->controls.IsEnabled(C::Button3)) << "a keyed ident leaves the buttons alone";
  for (int t = 0; t < S().IdentTickCount; ++t) {
    EXPECT_FALSE(st->PlayOneBlock()) << "no block completes while keying, tick " << t;
    st->station->Timer3Timer();
    if (t + 1 < S().IdentTickCount) {
      EXPECT_EQ(st->serial.dtr, S().IdentKeyTicks[t] == 1) << "tick " << t;
      EXPECT_TRUE(st->controls.IsVisible(C::Panel2)) << "tick " << t;
    }
  }
  EXPECT_EQ(DtrLog(), ExpectedDtr(keyedBefore)) << "written only when it changes";
  EXPECT_FALSE(st->serial.dtr);
  EXPECT_TRUE(st->serial.rts);
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer3));
  EXPECT_FALSE(st->controls.IsVisible(C::Panel2));
  EXPECT_FALSE(st->playback.IsPaused());
  EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);
  EXPECT_EQ(S().QueueCount, queued);
  Play(1);
  EXPECT_EQ(S().QueueCount, queued - 1) << "the Hell text goes on where it stood";
}

TEST_F(CwIdentTest, NocallIsRefusedWithAWarningAndNothingElse) {
  for (const char* config : {"NOCALL NONE", "NOCALL COM1"}) {
    StartSending(config);
    st->station->Button3Click();
    ASSERT_EQ(st->controls.Boxes().size(), 1u) << config;
    EXPECT_EQ(st->controls.Boxes()[0].title, "Halvaren Tarnwick Program");
    EXPECT_EQ(st->controls.Boxes()[0].text, kNoCallsign);
    EXPECT_FALSE(S().IdentAudioActive);
    EXPECT_TRUE(AllEnabled(true)) << config;
    EXPECT_FALSE(st->playback.IsPaused()) << config;
    EXPECT_FALSE(st->controls.IsVisible(C::Panel2)) << config;
    EXPECT_FALSE(st->controls.IsEnabled(C::Timer3)) << config;
  }
}

TEST_F(CwIdentTest, IdentifiesAfterEverySixHundredSecondsOfTransmissionWhateverTheOperatorDoes) {
  StartSending("E NONE");
  EXPECT_TRUE(st->controls.IsEnabled(C::Timer6));
  for (int second = 1; second < 600; ++second) {
    st->station->Timer6Timer();
    if (second == 300) {
      st->station->Button3Click();  // a manual ident does not move the count
      Play(16);
      ASSERT_FALSE(S().IdentAudioActive);
    }
    ASSERT_FALSE(S().IdentAudioActive) << second;
  }
  st->station->Timer6Timer();
  EXPECT_TRUE(S().IdentAudioActive) << "at 600 s";
  EXPECT_EQ(S().IdentSeconds, 0);
  Play(16);
  for (int second = 1; second < 600; ++second) st->station->Timer6Timer();
  EXPECT_FALSE(S().IdentAudioActive);
  st->station->Timer6Timer();
  EXPECT_TRUE(S().IdentAudioActive) << "at 1200 s";

  // Tx OFF stops the count, Tx ON starts it again from nothing.
  st->station->Button5Click();
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer6));
  st->station->Button4Click();
  EXPECT_EQ(S().IdentSeconds, 0);
}

TEST_F(CwIdentTest, WithoutACallsignTheAutomaticIdentWarnsEveryTenMinutes) {
  StartSending("NOCALL NONE");
  for (int second = 0; second < 1200; ++second) st->station->Timer6Timer();
  EXPECT_EQ(st->controls.Boxes().size(), 2u);
  EXPECT_EQ(S().IdentSeconds, 0);
  EXPECT_FALSE(S().IdentAudioActive);
}

// Tx OFF ends an ident: a keyed one stops keying the transmitter just switched off, and its end
// does not restart the sound while the station receives.
TEST_F(CwIdentTest, TxOffEndsAKeyedIdentAtOnce) {
  StartSending("0000 COM1");
  st->station->Button3Click();
  for (int t = 0; t < 2; ++t) st->station->Timer3Timer();
  ASSERT_TRUE(st->serial.dtr) << "in the middle of a dah";
  st->station->Button5Click();
  EXPECT_FALSE(st->serial.dtr);
  EXPECT_FALSE(st->serial.rts);
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer3));
  EXPECT_FALSE(st->controls.IsVisible(C::Panel2));
  EXPECT_TRUE(st->playback.IsPaused());

  // A tick already on its way when the timer stopped changes nothing.
  const std::vector<std::string> log = st->serial.log;
  for (int t = 0; t < S().IdentTickCount; ++t) st->station->Timer3Timer();
  EXPECT_EQ(st->serial.log, log);
  EXPECT_TRUE(st->playback.IsPaused());
  EXPECT_TRUE(st->capture.IsCapturing());
}

// An audio ident cut by Tx OFF is dropped: the next transmission opens with its own blocks.
TEST_F(CwIdentTest, TxOffDropsAnAudioIdentCutShort) {
  StartSending("0000 NONE");
  st->station->Button3Click();
  Play(4);
  st->station->Button5Click();
  EXPECT_FALSE(S().IdentAudioActive);
  EXPECT_TRUE(st->controls.IsEnabled(C::Button7)) << "Clear Tx Buf is given back";
  EXPECT_TRUE(st->controls.IsEnabled(C::Button4));
  EXPECT_FALSE(st->controls.IsEnabled(C::Button3));

  const int before = st->playback.BlocksPlayed();
  st->station->Button4Click();
  Play(6);
  for (int b = before; b < st->playback.BlocksPlayed(); ++b) {
    const std::vector<std::int16_t> block = PlayedBlock(b);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t v) { return v == 0; }))
        << "block " << b << " of the new transmission";
  }
}

TEST_F(CwIdentTest, IdentOnlyGoesOutWhileTransmitting) {
  StartSending("G4ABC COM1");
  st->station->Button5Click();
  st->serial.log.clear();
  st->station->StartIdent();  // as a beacon stop time that comes after a manual Tx OFF
  EXPECT_FALSE(st->controls.IsVisible(C::Panel2));
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer3));
  EXPECT_TRUE(st->serial.log.empty());
}

// The beacon's closing: Tx OFF when both the 7 s and the Morse have ended, so the station
// always completes its identification. The silence the clip is padded with to its 15 or 29
// blocks is not waited for: "DE G4ABC" ends in block 14 of 29, and the carrier used to stay up
// another five seconds with nothing on it.
TEST_F(CwIdentTest, ClosingTxOffComesWhenTheLastToneOfTheIdentHasBeenHeard) {
  const struct {
    const char* config;
    bool morseOutlastsSevenSeconds;
  } cases[] = {{"G4ABC NONE", false}, {"0000 NONE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    StartSending(c.config);
    // The last block of the clip with any tone in it.
    int lastTone = -1;
    for (int i = 0; i < 29 * kBlockLength; ++i) {
      if (S().IdentAudio[static_cast<std::size_t>(i)] != 0) lastTone = i / kBlockLength;
    }
    ASSERT_EQ(S().IdentBlockCount, 28);
    ASSERT_LT(lastTone, 27) << "the clip is padded";
    const int startedAt = st->playback.BlocksPlayed();
    st->station->StartIdent();
    st->controls.SetEnabled(C::Timer5, true);
    Play(19);  // 7 s
    st->station->Timer5Timer();
    EXPECT_FALSE(st->controls.IsEnabled(C::Timer5)) << "it runs once";
    EXPECT_EQ(S().TxActive, c.morseOutlastsSevenSeconds);
    int played = 0;
    while (S().TxActive && played < 40) {
      Play(1);
      ++played;
    }
    EXPECT_FALSE(S().TxActive);
    EXPECT_FALSE(st->serial.rts);
    // Every block with Morse in it was heard, and the Tx OFF came with the played buffer after
    // the last of them (or at the 7 s, when the Morse had ended before).
    const int first = FindIdent(startedAt);
    ASSERT_GE(first, 0);
    for (int b = 0; b <= lastTone; ++b) ASSERT_EQ(PlayedBlock(first + b), IdentBlock(b)) << b;
    EXPECT_EQ(st->playback.BlocksPlayed(), std::max(startedAt + 19, first + lastTone + 1));
  }
}

// Keyed, the Morse has ended when the tick after its last mark has lifted the key; the spaces
// that close the timeline add nothing to the carrier.
TEST_F(CwIdentTest, ClosingTxOffComesWhenTheKeyLiftsAfterTheLastMarkOfALongKeyedIdent) {
  StartSending("0000 COM1");
  ASSERT_GT(S().IdentTickCount, 104);
  int lastMark = 0;
  for (int t = 0; t < S().IdentTickCount; ++t) {
    if (S().IdentKeyTicks[t] == 1) lastMark = t;
  }
  ASSERT_LT(lastMark + 2, S().IdentTickCount) << "spaces close the timeline";
  st->station->StartIdent();
  st->controls.SetEnabled(C::Timer5, true);
  for (int t = 0; t < 104; ++t) st->station->Timer3Timer();
  st->station->Timer5Timer();
  EXPECT_TRUE(S().TxActive);
  EXPECT_TRUE(st->controls.IsVisible(C::Panel2));
  st->serial.log.clear();
  for (int t = 104; t <= lastMark + 1; ++t) {
    ASSERT_TRUE(S().TxActive) << t;
    st->station->Timer3Timer();
  }
  EXPECT_FALSE(S().TxActive);
  // The last mark keyed whole, the key lifted, then the carrier dropped.
  ASSERT_GE(st->serial.log.size(), 2u);
  EXPECT_EQ(st->serial.log[st->serial.log.size() - 2], "dtr off");
  EXPECT_EQ(st->serial.log.back(), "rts off");
  EXPECT_TRUE(st->playback.IsPaused()) << "the sound is not restarted for the receiver";
  EXPECT_FALSE(st->controls.IsVisible(C::Panel2));
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer3));
}

// A beacon that falls due while an ident is on the air (here the closing ident of an earlier
// beacon, its Tx OFF counting) used to start its text under the ident: a keyed ident went on
// keying the key line between the Hell elements with its panel up, a clip went on in place of
// the text, and the earlier beacon's Tx OFF cut the new one short. Tx ON ends the ident first,
// as Tx OFF does: the new beacon identifies at its own end.
TEST_F(CwIdentTest, ABeaconStartEndsTheIdentOnTheAirFirst) {
  for (const char* config : {"0000 COM1", "0000 NONE"}) {
    SCOPED_TRACE(config);
    const bool keyed = std::string(config).ends_with("COM1");
    StartSending(config);
    st->station->StartIdent();
    st->controls.SetEnabled(C::Timer5, true);
    if (keyed) {
      for (int t = 0; t < 2; ++t) st->station->Timer3Timer();
      ASSERT_TRUE(st->serial.dtr) << "in the middle of a dah";
    } else {
      Play(4);
    }
    S().BeaconText = "E";
    S().BeaconStartTime = st->clock.now;
    S().BeaconStartArmed = true;  // due now
    st->station->Timer4Timer();
    ASSERT_TRUE(S().BeaconActive);

    EXPECT_FALSE(S().IdentAudioActive);
    EXPECT_FALSE(st->controls.IsEnabled(C::Timer3));
    EXPECT_FALSE(st->controls.IsVisible(C::Panel2));
    EXPECT_FALSE(st->controls.IsEnabled(C::Timer5)) << "the earlier beacon's Tx OFF is called off";
    EXPECT_FALSE(st->playback.IsPaused());
    EXPECT_EQ(st->serial.rts, keyed);
    EXPECT_FALSE(st->serial.dtr);
    EXPECT_TRUE(AllEnabled(true));

    // A tick already on its way changes nothing; what goes out is the beacon's text alone.
    st->serial.log.clear();
    for (int t = 0; t < 10; ++t) st->station->Timer3Timer();
    EXPECT_TRUE(st->serial.log.empty());
    const int from = st->playback.BlocksPlayed();
    Play(30);
    EXPECT_EQ(st->controls.Text(C::Memo1), "");
    for (int b = from; b < st->playback.BlocksPlayed(); ++b) {
      for (int k = 0; k < 29; ++k) {
        const std::vector<std::int16_t> clip = IdentBlock(k);
        if (std::any_of(clip.begin(), clip.end(), [](std::int16_t v) { return v != 0; })) {
          ASSERT_NE(PlayedBlock(b), clip) << "block " << b << " is clip block " << k;
        }
      }
    }
    EXPECT_TRUE(S().TxActive);
  }
}

TEST_F(CwIdentTest, ClosingTxOffComesAtSevenSecondsWhenTheIdentHasEnded) {
  StartSending("E NONE");
  st->station->StartIdent();
  st->controls.SetEnabled(C::Timer5, true);
  Play(19);
  ASSERT_FALSE(S().IdentAudioActive);
  st->station->Timer5Timer();
  EXPECT_FALSE(st->controls.IsEnabled(C::Timer5));
  EXPECT_FALSE(S().TxActive);
  EXPECT_TRUE(st->controls.IsEnabled(C::Button4));
}

TEST_F(CwIdentTest, TheEndOfABeaconsTextStartsTheClosingIdent) {
  StartSending("E NONE");
  S().BeaconActive = true;
  Play(1);  // the refill finds the transmit text used up
  EXPECT_FALSE(S().BeaconActive);
  EXPECT_TRUE(S().IdentAudioActive);
  EXPECT_TRUE(st->controls.IsEnabled(C::Timer5));
}

}  // namespace
}  // namespace tarnwick
