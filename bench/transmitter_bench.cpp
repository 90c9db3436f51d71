// SPDX-License-Identifier: GPL-3.0-or-later
// What the transmitter costs: one refill in its worst case (a lone tone element, whose block
// is built twice, 8192 sines), and a whole 20-character text from Tx ON to a WAV file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/clock.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "station/batch_devices.h"
#include "station/station.h"
#include "station/transmission_render.h"

namespace tarnwick {
namespace {

const std::string kTwentyCharacters = "CQ CQ DE G4ABC TEST ";

void BM_RefillLoneToneElement(benchmark::State& bench) {
  MemoryControls controls;
  BatchCapture capture;
  BatchPlayback playback;
  BatchSerialLines serial;
  SystemClock clock;
  MemoryWindowThread window;
  const std::string folder = std::filesystem::temp_directory_path().string();
  Station station(controls, StationDevices{capture, playback, serial, clock, window}, folder);
  station.FormActivate();
  station.Button4Click();
  StationState& s = station.State();
  for (auto _ : bench) {
    s.ElementQueue[0] = 0;
    s.ElementQueue[1] = 1;
    s.ElementQueue[2] = 0;
    s.QueueCount = 3;
    station.Transmit().RefillOutputBlock(0);
    benchmark::DoNotOptimize(station.Streams().PlaybackBuffer(0).data());
  }
}
BENCHMARK(BM_RefillLoneToneElement)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_SendTwentyCharactersToWav(benchmark::State& bench) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / "tarnwick-bench-send.wav").string();
  std::string error;
  for (auto _ : bench) {
    if (!WriteTransmissionWav(kTwentyCharacters, 1, dir.string(), path, error)) {
      bench.SkipWithError(error.c_str());
      break;
    }
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SendTwentyCharactersToWav)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
