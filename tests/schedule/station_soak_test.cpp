// SPDX-License-Identifier: GPL-3.0-or-later
// Days of unattended station life in simulated time: the receiver runs block after block, a
// recording and a beacon are scheduled every hour, the clock and the poll run, the sound card
// plays what is sent. At the end of each hour: every pass of a recording is in its file once,
// every transmission has ended with both lines of the port low, and neither memory nor open
// descriptors grow from one hour to the next.
//
// TARNWICK_SOAK_HOURS sets the length (one hour when unset, as the test suite runs it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/fake_station.h"
#include "receiver/test_signals.h"

namespace tarnwick {
namespace {

using C = Component;

long OpenDescriptors() {
  long n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int SoakHours() {
  const char* text = std::getenv("TARNWICK_SOAK_HOURS");
  const int hours = text != nullptr ? std::atoi(text) : 0;
  return hours > 0 ? hours : 1;
}

class StationSoak {
 public:
  StationSoak() {
    st.playback.keepPlayed = false;
    st.Start();
    st.clock.now = {2026, 12, 31, 22, 0, 5};  // over a new year
    st.station->Transmit().SetIdentStarter([this] { ++idents; });
  }

  // One slot set through its menu and the date/time panel.
  void Enter(void (Station::*menu)(), LocalDateTime at) {
    (st.station.get()->*menu)();
    const std::pair<C, int> boxes[] = {{C::Edit4, at.day},
                                       {C::Edit5, at.month},
                                       {C::Edit6, at.year},
                                       {C::Edit7, at.hour},
                                       {C::Edit8, at.minute}};
    for (const auto& [box, value] : boxes) {
      st.controls.Clear(box);
      st.controls.InsertText(box, std::to_string(value));
    }
    st.station->BitBtn4Click();
  }
  LocalDateTime MinutesOn(int minutes) {
    testing::FakeClock later;
    later.now = st.clock.now;
    later.now.second = 0;
    later.Advance(minutes * 60);
    return later.now;
  }

  // Ten seconds: about 176 received blocks, as many played while transmitting, the poll.
  void TenSeconds() {
    for (int b = 0; b < 176; ++b) {
      const bool recording = st.State().RecordingActive;
      const int before = st.State().RecordCount;
      st.capture.Finish(testing::BlockAt(noise, next++ % kNoiseBlocks));
      if (st.controls.IsEnabled(C::Timer2)) st.station->Timer2Timer();
      if (recording && st.State().RecordCount != before) ++passesRecorded;
      if (st.State().TxActive) {
        st.PlayOneBlock();
        wasTransmitting = true;
      }
    }
    st.clock.Advance(10);
    if (st.controls.IsEnabled(C::Timer5)) st.station->Timer5Timer();
    if (st.controls.IsEnabled(C::Timer4)) st.station->Timer4Timer();
    if (wasTransmitting && !st.State().TxActive) {
      ++transmissions;
      wasTransmitting = false;
      if (st.serial.rts || st.serial.dtr) ++keyedAfterEnd;
    }
  }

  // An hour: a five-minute recording from minute 2, a beacon at minute 10.
  void Hour() {
    passesRecorded = 0;
    Enter(&Station::SetUpRecording1Click, MinutesOn(2));
    Enter(&Station::SetUpRecordingStopTime1Click, MinutesOn(7));
    Enter(&Station::SetUPBeaconStartTime1Click, MinutesOn(10));
    st.controls.Clear(C::Edit13);
    st.controls.InsertText(C::Edit13, "CQ CQ DE G4ABC G4ABC K");
    st.station->BitBtn5Click();
    for (int t = 0; t < 360; ++t) TenSeconds();
  }

  std::uintmax_t StoreRecords() const {
    return std::filesystem::file_size(st.folder.Path() / "store.dat") / 1024;
  }

  static constexpr int kNoiseBlocks = 16;
  const std::vector<std::int16_t> noise = testing::NoisyTone(kNoiseBlocks * kBlockLength, 9);
  testing::FakeStation st{"G4ABC COM1"};
  int next = 0;
  int idents = 0;
  int transmissions = 0;
  int keyedAfterEnd = 0;
  long passesRecorded = 0;
  bool wasTransmitting = false;
};

TEST(StationSoakTest, HoursOfRecordingsAndBeaconsLoseNothingKeyNothingAndDoNotGrow) {
  const int hours = SoakHours();
  StationSoak soak;
  soak.Hour();  // the first hour settles what the station keeps for good
  const long fdsSettled = OpenDescriptors();
  const long rssSettled = ResidentKiB();
  for (int h = 1; h < hours + 1; ++h) {
    soak.Hour();
    ASSERT_FALSE(soak.st.State().RecordingActive) << "hour " << h;
    ASSERT_EQ(soak.StoreRecords(), static_cast<std::uintmax_t>(soak.passesRecorded))
        << "hour " << h << ": each pass of the recording is in the file once";
    ASSERT_GT(soak.passesRecorded, 5000) << "hour " << h;
    ASSERT_EQ(soak.transmissions, h + 1) << "one beacon an hour, each one ended";
    ASSERT_EQ(soak.idents, h + 1);
    ASSERT_EQ(soak.keyedAfterEnd, 0);
    ASSERT_FALSE(soak.st.serial.rts || soak.st.serial.dtr);
    ASSERT_EQ(OpenDescriptors(), fdsSettled) << "hour " << h;
  }
  const long rssEnd = ResidentKiB();
  std::printf("soak: %d hours, %d transmissions, %d blocks played, RSS %ld -> %ld KiB, %ld fds\n",
              hours + 1, soak.transmissions, soak.st.playback.BlocksPlayed(), rssSettled, rssEnd,
              fdsSettled);
  // A leak of one allocation a pass would be some megabytes an hour.
  EXPECT_LT(rssEnd - rssSettled, 1024 + 64L * hours) << "memory grew";
}

}  // namespace
}  // namespace tarnwick
