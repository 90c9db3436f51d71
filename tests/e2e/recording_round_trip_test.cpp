// SPDX-License-Identifier: GPL-3.0-or-later
// A recording end to end: a WAV file stands in for the receiver while the station records,
// then the recording view and the command-line tool's picture of the same file are held
// against the records and against each other.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "audio/wav/wav_capture_device.h"
#include "fakes/fake_station.h"
#include "receiver/receiver_settings.h"
#include "receiver/shading.h"
#include "receiver/test_signals.h"
#include "receiver/wav_record.h"
#include "recording/offline_view.h"
#include "recording/recording_pictures.h"
#include "recording/recording_test_support.h"
#include "station/station.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Data(), b.Data(), sizeof(std::uint32_t) * a.Width() * a.Height()) == 0;
}

TEST(RecordingRoundTrip, WhatTheStationRecordsIsWhatTheViewAndTheToolShow) {
  constexpr int kBlocks = 42;  // three waterfall columns
  TempFolder folder;
  const auto wav = folder.Path() / "band.wav";
  ASSERT_TRUE(testing::WriteWav(wav, testing::NoisyTone(kBlocks * kBlockLength, 21)));

  // The station listening to the file twenty times faster than real time, a block every
  // 19 ms, polled as the window polls it.
  WavCaptureDevice capture(wav.string(), 20.0);
  ASSERT_TRUE(capture.Prepare()) << capture.Error();
  testing::FakeControls controls;
  testing::FakePlaybackDevice playback;
  testing::FakeSerialLines serial;
  testing::FakeClock clock;
  testing::FakeWindowThread window;
  { std::ofstream(folder.Path() / "QUAMBIX.INI") << "G4ABC NONE"; }
  Station station(controls, StationDevices{capture, playback, serial, clock, window},
                  folder.Path());
  station.FormActivate();
  station.Button8Click();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (station.State().RecordCount < kBlocks && std::chrono::steady_clock::now() < giveUp) {
    station.Timer2Timer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  station.Button9Click();
  ASSERT_EQ(station.State().RecordCount, kBlocks);

  // Bit for bit what the analysis of the same file gives, block by block.
  const auto store = folder.Path() / "store.dat";
  const auto offline = folder.Path() / "offline.dat";
  ASSERT_TRUE(RecordWavFile(wav, offline).ok);
  EXPECT_EQ(testing::ReadBytes(store), testing::ReadBytes(offline));

  // The view's pictures and the tool's, pixel for pixel. The Hell picture first: the
  // waterfall then paints over every column the Hell picture reached.
  const int sensitivity = controls.Position(Component::TrackBar1);
  station.PlayRecording1Click();
  station.Button12Click();
  const OfflineViewResult band =
      RenderRecordingView(store, RecordingPicture::BandHell, 13, sensitivity, 0);
  ASSERT_TRUE(band.picture) << band.error;
  EXPECT_TRUE(SamePixels(station.View().Image1(), *band.picture));
  station.Button11Click();
  const OfflineViewResult waterfall =
      RenderRecordingView(store, RecordingPicture::Waterfall, 13, sensitivity, 0);
  ASSERT_TRUE(waterfall.picture) << waterfall.error;
  EXPECT_EQ(waterfall.records, kBlocks);
  EXPECT_TRUE(SamePixels(station.View().Image1(), *waterfall.picture));
  station.Button10Click();

  // And the waterfall against the records: the 1003 Hz tone (row 127, pixel row 140) stands
  // dark in every column, the rows far from it light (row 20, pixel row 22).
  const auto records = testing::RecordsOfFile(store);
  for (int column = 0; column < 3; ++column) {
    float sum = 0.0f;
    for (int i = 0; i < kRecordsPerColumn; ++i) sum += records[14 * column + i][127];
    const Rgb tone = waterfall.picture->Pixel(column, 140);
    EXPECT_EQ(tone, ShadeOf(station.State(), sum * (1.0f / 14.0f))) << column;
    EXPECT_LT(tone.red, 64) << column;
    EXPECT_GT(waterfall.picture->Pixel(column, 22).red, 192) << column;
  }
  EXPECT_TRUE(controls.Boxes().empty());
}

}  // namespace
}  // namespace tarnwick
