// SPDX-License-Identifier: GPL-3.0-or-later
// What the recording view's pictures of a full 45-minute recording cost: the whole handler,
// from reading the file to the last pixel, as the window runs it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/streams/sound_streams.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "receiver/receiver_settings.h"
#include "receiver/spectrum_record_bytes.h"
#include "recording/recording_viewer.h"

namespace tarnwick {
namespace {

// Sound devices that are never heard: the view only stops and starts capture.
class SilentCapture : public CaptureDevice {
 public:
  bool Open(int, BufferDone) override { return true; }
  void AddBuffer(int, std::int16_t*) override {}
  void Start() override {}
  void Reset() override {}
  void Close() override {}
};

class SilentPlayback : public PlaybackDevice {
 public:
  bool Open(int, BufferDone) override { return true; }
  void Write(int, const std::int16_t*) override {}
  void Pause() override {}
  void Restart() override {}
  void Close() override {}
};

// A full recording: a weak keyed tone in row 127 over a noise floor in every row.
void WriteFullRecording(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  SpectrumRowArray rows{};
  SpectrumRecordBytes bytes{};
  std::uint32_t noise = 12345u;
  for (int i = 0; i < kMaxSpectrumRecords; ++i) {
    for (int r = 0; r < kRowCount; ++r) {
      noise = noise * 1664525u + 1013904223u;
      rows[r] = static_cast<float>(noise >> 16) * 0.05f;
    }
    if (i % 7 < 3) rows[127] += 60000.0f;
    EncodeSpectrumRecord(rows, bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

std::filesystem::path FolderWithFullRecording() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  WriteFullRecording(folder / "store.dat");
  return folder;
}

// The station's view of a full recording, opened as "Play Recording" opens it.
struct OpenView {
  OpenView() {
    FillGreyLevels(state->GrayPalette);
    state->DisplayGain = GainOfSensitivity(kStartSensitivity);
    controls.SetPosition(Component::TrackBar2, 13);
    streams.OpenCapture(kSampleRate);
    viewer.PlayRecording1Click();
  }
  ~OpenView() {
    viewer.Button10Click();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder = FolderWithFullRecording();
  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  MemoryControls controls;
  SilentCapture capture;
  SilentPlayback playback;
  MemoryWindowThread window;
  SoundStreams streams{*state, controls, capture, playback, window};
  PixelSurface liveHell{521, 280};
  RecordingViewer viewer{*state, controls, streams, liveHell, folder / "store.dat"};
};

// "Waterfall": 7294 records read, 521 columns of 14-record means painted.
void BM_WaterfallOfFullRecording(benchmark::State& s) {
  OpenView view;
  for (auto _ : s) {
    view.viewer.Button11Click();
    benchmark::DoNotOptimize(view.viewer.Image1().Data());
  }
}
BENCHMARK(BM_WaterfallOfFullRecording)->Unit(benchmark::kMillisecond);

// "Tarnwick": 7294 records read, each one pixel row of band 13's ten strips, printed twice.
void BM_BandHellOfFullRecording(benchmark::State& s) {
  OpenView view;
  for (auto _ : s) {
    view.viewer.Button12Click();
    benchmark::DoNotOptimize(view.viewer.Image1().Data());
  }
}
BENCHMARK(BM_BandHellOfFullRecording)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
