// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's handlers cost while a transmission runs. Every refill waits behind the
// handler before it on the window's thread, so the longest handler must stay well inside one
// block (4096 samples at 11025 samples/s, 371 ms). Measured on the real window, offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/clock.h"
#include "controls/memory_window_thread.h"
#include "station/batch_devices.h"
#include "station/station.h"
#include "window/handler_table.h"
#include "window/main_window.h"

namespace tarnwick {
namespace {

// The station on the real window, transmitting, in a folder of its own.
struct TransmittingStation {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
  MainWindow window;
  BatchCapture capture;
  BatchPlayback playback;
  BatchSerialLines serial;
  SystemClock clock;
  MemoryWindowThread windowThread;
  std::unique_ptr<Station> station;

  TransmittingStation() {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "QUAMBIX.INI") << "G4ABC NONE";
    window.SetMessageBoxHook([](std::string_view, std::string_view) {});
    station = std::make_unique<Station>(
        window, StationDevices{capture, playback, serial, clock, windowThread}, folder);
    station->FormActivate();
    station->Button4Click();
  }
  ~TransmittingStation() {
    station.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Send File with the largest file it takes, replacing a text of the same size.
void BM_SendFileLargest(benchmark::State& bench) {
  TransmittingStation t;
  const std::string path = (t.folder / "largest.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kMaxSendFileBytes / 64; ++i) {
      out << std::string(63, static_cast<char>('A' + i % 26)) << '\n';
    }
  }
  t.window.SetFileChooserHook([&path]() -> std::optional<std::string> { return path; });
  for (auto _ : bench) t.station->SendFile2Click();
  bench.counters["chars"] = t.window.TextLength(Component::Memo1);
}
BENCHMARK(BM_SendFileLargest)->Unit(benchmark::kMillisecond);

// Send File of a file too large: refused before it is read, whatever its size.
void BM_SendFileRefused(benchmark::State& bench) {
  TransmittingStation t;
  const std::string path = (t.folder / "huge.txt").string();
  std::ofstream(path, std::ios::binary) << "E";
  std::filesystem::resize_file(path, 8 << 20);
  t.window.SetFileChooserHook([&path]() -> std::optional<std::string> { return path; });
  for (auto _ : bench) t.station->SendFile2Click();
}
BENCHMARK(BM_SendFileRefused)->Unit(benchmark::kMillisecond);

// A change of speed: the analysis constants, the port and the analysis window.
void BM_SpeedChange(benchmark::State& bench) {
  TransmittingStation t;
  for (auto _ : bench) t.station->RadioGroup1Click();
}
BENCHMARK(BM_SpeedChange)->Unit(benchmark::kMillisecond);

// The character fetch of a refill with the largest text waiting.
void BM_RefillWithLargestText(benchmark::State& bench) {
  TransmittingStation t;
  t.window.InsertText(Component::Memo1, std::string(kMaxSendFileBytes, 'E'));
  StationState& s = t.station->State();
  for (auto _ : bench) {
    s.QueueCount = 0;
    t.station->Transmit().RefillOutputBlock(0);
  }
}
BENCHMARK(BM_RefillWithLargestText)->Unit(benchmark::kMillisecond);

// Tx OFF and Tx ON again: the streams, the buttons and the port.
void BM_TxOffOn(benchmark::State& bench) {
  TransmittingStation t;
  for (auto _ : bench) {
    t.station->Button5Click();
    t.station->Button4Click();
  }
}
BENCHMARK(BM_TxOffOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
