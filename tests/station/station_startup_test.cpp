// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using C = Component;

constexpr const char* kNoConfiguration =
    "No Configuration File !\nRun Set Up if you want to Transmit";

TEST(StationStartUp, WithoutAConfigurationFileWarnsOnceAndStillOpensTheStreams) {
  FakeStation f("");
  f.Start();
  ASSERT_EQ(f.controls.Boxes().size(), 1u);
  EXPECT_EQ(f.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
  EXPECT_EQ(f.controls.Boxes()[0].text, kNoConfiguration);
  EXPECT_EQ(f.State().Callsign, "");
  EXPECT_EQ(f.State().PttPort, "NONE");
  EXPECT_EQ(f.controls.SelectedItem(C::RadioGroup2), 4);
  EXPECT_TRUE(f.playback.IsOpen());
  EXPECT_TRUE(f.playback.IsPaused());
  EXPECT_TRUE(f.capture.IsCapturing());
  EXPECT_TRUE(f.controls.IsEnabled(C::Timer2));
  EXPECT_TRUE(f.serial.log.empty()) << "no port is opened for NONE";
}

TEST(StationStartUp, ReadsCallsignAndPortFromTheConfigurationFile) {
  FakeStation f("\t\r\n G4ABC \n\n COM2 extra words\n");
  f.Start();
  EXPECT_TRUE(f.controls.Boxes().empty());
  EXPECT_EQ(f.State().Callsign, "G4ABC");
  EXPECT_EQ(f.State().PttPort, "COM2");
  EXPECT_EQ(f.controls.SelectedItem(C::RadioGroup2), -1) << "left alone until Set Up opens";
}

// What waits for the station to have started (its page) is told once, when the settings are
// read and the streams open, and not before.
TEST(StationStartUp, TellsWhoWatchesForItOnceItHasRun) {
  FakeStation f;
  std::vector<std::string> callsigns;
  std::vector<bool> capturing;
  f.station->WatchStartUp([&] {
    callsigns.push_back(f.State().Callsign);
    capturing.push_back(f.capture.IsCapturing());
  });
  EXPECT_TRUE(callsigns.empty());
  f.Start();
  EXPECT_EQ(callsigns, std::vector<std::string>{"G4ABC"});
  EXPECT_EQ(capturing, std::vector<bool>{true});
}

TEST(StationStartUp, WithNoCaptureDeviceWarnsOnceAndRunsOnWithStillDisplays) {
  FakeStation f;
  f.capture.failOpen = true;
  f.Start();
  ASSERT_EQ(f.controls.Boxes().size(), 1u);
  EXPECT_EQ(f.controls.Boxes()[0].title, "Halvaren Ossergate Program");
  EXPECT_EQ(f.controls.Boxes()[0].text, "Cannot Open Audio Input Device");
  // The receive poll finds nothing, again and again, and nothing breaks.
  for (int i = 0; i < 100; ++i) f.station->Timer2Timer();
  EXPECT_FALSE(f.State().InputBlockReady);
  EXPECT_TRUE(f.controls.IsEnabled(C::Timer2));
  EXPECT_TRUE(f.controls.IsEnabled(C::Button4));
}

TEST(StationStartUp, LeavesOnlyTxOnClearAndRecordEnabledInTheBottomRow) {
  FakeStation f;
  f.Start();
  const struct {
    Component button;
    bool enabled;
  } expected[] = {
      {C::Button4, true},  {C::Button5, false}, {C::Button3, false},
      {C::Button1, false}, {C::Button2, false}, {C::Button6, false},
      {C::Button7, true},  {C::Button8, true},  {C::Button9, false},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(f.controls.IsEnabled(e.button), e.enabled) << NameOf(e.button);
  }
  EXPECT_EQ(f.controls.FocusedControl(), C::Memo1);
}

TEST(StationStartUp, SetsTheToneStepAndTheStartValues) {
  FakeStation f;
  f.Start();
  const StationState& s = f.State();
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.PhaseIncrement), 0x3F11E531u);
  EXPECT_EQ(s.BlockLength, 4096);
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(s.RecordingActive);
  EXPECT_TRUE(s.LiveViewActive);
  EXPECT_FALSE(s.IdentAudioActive);
  EXPECT_EQ(s.HalfWindowLength, 2048);
  EXPECT_EQ(s.FirstBin, 489);
  EXPECT_EQ(s.LastBin, 1000);
}

// A value read from QUAMBIX.INI or the settings file reaches the station's messages with its
// control bytes escaped: a NUL in the port word was echoed raw to stderr ("N^@ONE"), and an
// escape sequence would have been obeyed by the terminal.
TEST(StationStartUp, ControlBytesReadFromTheFilesAreShownEscaped) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string ini;
    std::string conf;  // tarnwick.conf; empty for none
    const char* box;   // the one box expected; null for none
    const char* note;  // a line expected among the notes; null for none
  } cases[] = {
      {"a NUL in the port word", "G4ABC N\0ONE"s, "",
       "Cannot open COM Port\nN\\x00ONE (/dev/fake/N\\x00ONE): No such file or directory", nullptr},
      {"a PTT of the settings file", "G4ABC NONE", "ptt = serial\x01:\x1B[2J\n", nullptr,
       "tarnwick: tarnwick.conf: --ptt 'serial\\x01:\\x1B[2J': not a PTT"},
      {"a repeat of the schedule", "G4ABC NONE", "beacon-every = 1\t0\x7F\n", nullptr,
       "tarnwick: beacon-every = 1\\t0\\x7F is not a number of minutes"},
      {"a time of the schedule", "G4ABC NONE",
       "recording-start = 2026-\x08"
       "03-28 12:00\n",
       nullptr, "tarnwick: recording-start = 2026-\\x0803-28 12:00 is not a date and time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStation f(c.ini);
    if (!c.conf.empty()) std::ofstream(f.folder.Path() / "tarnwick.conf") << c.conf;
    f.station->KeepScheduleInSettings();
    f.Start();
    if (c.box != nullptr) {
      ASSERT_EQ(f.controls.Boxes().size(), 1u);
      EXPECT_EQ(f.controls.Boxes()[0].text, c.box);
    } else {
      EXPECT_TRUE(f.controls.Boxes().empty());
    }
    if (c.note != nullptr) {
      EXPECT_NE(f.notes.str().find(c.note), std::string::npos) << f.notes.str();
    }
    for (const char raw : {'\0', '\x01', '\x08', '\x1B', '\x7F', '\t'}) {
      EXPECT_EQ(f.notes.str().find(raw), std::string::npos) << "raw byte " << int(raw);
      for (const auto& box : f.controls.Boxes()) {
        EXPECT_EQ(box.text.find(raw), std::string::npos) << "raw byte " << int(raw);
      }
    }
  }
}

TEST(StationExit, ClosesTheWindow) {
  FakeStation f;
  f.Start();
  f.station->Exit1Click();
  EXPECT_TRUE(f.controls.Closed());
}

}  // namespace
}  // namespace tarnwick
