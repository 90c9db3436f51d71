#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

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

TEST(StationExit, ClosesTheWindow) {
  FakeStation f;
  f.Start();
  f.station->Exit1Click();
  EXPECT_TRUE(f.controls.Closed());
}

}  // namespace
}  // namespace tarnwick
