// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV file replayed into the station as fast as it likes: the file waits for the station,
// so the live Hell display ends up exactly as `tarnwick-cli hell` paints the same file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "audio/wav/block_pacer.h"
#include "audio/wav/wav_capture_device.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "fakes/fake_window_thread.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_hell.h"
#include "station/station.h"
#include "station/transmission_render.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Replays `wav` into a whole station at `pace`, the window's thread played by this one and
// woken by the hand-over as the window is. Returns the blocks the file reported at its end.
std::int64_t ReplayIntoStation(const std::string& wav, double pace, const TempFolder& folder,
                               PixelSurface& hell) {
  std::ofstream(folder.Path() / "QUAMBIX.INI") << "G4ABC NONE";
  testing::FakeControls controls;
  testing::FakePlaybackDevice playback;
  testing::FakeSerialLines serial;
  testing::FakeClock clock;
  testing::FakeWindowThread window;
  WavCaptureDevice capture(wav, pace);
  std::atomic<std::int64_t> endBlocks{-1};
  std::atomic<int> endNotices{0};
  capture.SetEndNotice([&](std::int64_t blocks) {
    endBlocks = blocks;
    ++endNotices;
  });
  Station station(controls, StationDevices{capture, playback, serial, clock, window},
                  folder.Path());
  station.Streams().SetCaptureWake([&] {
    if (controls.IsEnabled(Component::Timer2)) station.Timer2Timer();
  });
  station.FormActivate();
  EXPECT_TRUE(station.Streams().CaptureIsOpen()) << capture.Error();

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!capture.AtEnd() && std::chrono::steady_clock::now() < giveUp) {
    if (window.RunPending() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  window.RunPending();
  EXPECT_TRUE(capture.AtEnd()) << "the replay stalled";
  EXPECT_EQ(endNotices.load(), 1);
  hell = CropHellPicture(station.Receive().Image2(), std::max<std::int64_t>(endBlocks, 1));
  return endBlocks;
}

TEST(LosslessReplay, TheLiveDisplayEqualsTheOfflinePictureAtAnyPace) {
  TempFolder folder;
  const std::string wav = (folder.Path() / "cq.wav").string();
  std::string error;
  ASSERT_TRUE(WriteTransmissionWav("CQ DE G4ABC", 1, folder.Path().string(), wav, error)) << error;
  const WavHellResult offline = RenderHellOfWav(wav, kStartSensitivity, kStartThreshold);
  ASSERT_TRUE(offline.picture) << offline.error;

  for (double pace : {500.0, kMaxPace}) {
    SCOPED_TRACE("pace " + std::to_string(pace));
    PixelSurface live(1, 1);
    const std::int64_t blocks = ReplayIntoStation(wav, pace, folder, live);
    ASSERT_EQ(blocks, offline.blocks) << "blocks delivered";
    ASSERT_EQ(live.Width(), offline.picture->Width());
    int differing = 0;
    for (int x = 0; x < live.Width(); ++x) {
      for (int y = 0; y < live.Height(); ++y) {
        differing += live.Pixel(x, y) == offline.picture->Pixel(x, y) ? 0 : 1;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels of the live display unlike the offline picture";
  }
}

}  // namespace
}  // namespace tarnwick
