// SPDX-License-Identifier: GPL-3.0-or-later
// What one received block costs, and what the Hell picture of a 45-minute recording and of a
// 12-hour one cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/streams/sound_streams.h"
#include "audio/wav/wav_file.h"
#include "base/pixel_surface.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "receiver/analysis_pass.h"
#include "receiver/deep_hell_display.h"
#include "receiver/deep_view.h"
#include "receiver/fft.h"
#include "receiver/fft_builds.h"
#include "receiver/input_level.h"
#include "receiver/offline_receiver.h"
#include "receiver/qrss_view.h"
#include "receiver/receiver.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_deep_hell.h"
#include "receiver/wav_hell.h"

#ifdef TARNWICK_HAVE_FFTW
#include <fftw3.h>
#endif

namespace tarnwick {
namespace {

constexpr int kFullRecordingBlocks = 7294;

// A 1000 Hz tone keyed on and off in a pattern, under noise: every row and pixel has work.
std::int16_t KeyedSample(std::int64_t n, std::uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  const double hiss = static_cast<double>(static_cast<int>(noise >> 20) - 2048);
  const bool keyed = (n / kBlockLength) % 7 < 3;
  const double tone =
      keyed ? 8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * n / kSampleRate) : 0.0;
  return static_cast<std::int16_t>(tone + hiss);
}

AudioBlock KeyedBlock(int index) {
  AudioBlock block{};
  std::uint32_t noise = 12345u + static_cast<std::uint32_t>(index);
  for (int i = 0; i < kBlockLength; ++i)
    block[i] = KeyedSample(std::int64_t{index} * kBlockLength + i, noise);
  return block;
}

// A station state as start-up leaves it.
std::unique_ptr<StationState> StartedState() {
  auto state = std::make_unique<StationState>();
  ApplyAnalysisConstants(*state);
  FillAnalysisTaper(state->AnalysisWindow);
  FillGreyLevels(state->GrayPalette);
  state->DisplayGain = GainOfSensitivity(kStartSensitivity);
  state->HellRow = 13;
  return state;
}

// The tapered block that every transform below starts from, in the station's own array.
std::unique_ptr<StationState> TaperedState() {
  auto state = StartedState();
  state->InputBlock = KeyedBlock(0);
  SlideAndDecimate(*state);
  TaperSampleWindow(*state);
  return state;
}

// The transform as the pass runs it: the build chosen for this processor.
void BM_RunFft(benchmark::State& bench) {
  auto state = TaperedState();
  const auto input = state->FftData;
  for (auto _ : bench) {
    state->FftData = input;
    RunFft(state->FftData.data(), kBlockLength);
    benchmark::DoNotOptimize(state->FftData.data());
  }
  bench.SetLabel(std::string(FftBuildInUse()));
}
BENCHMARK(BM_RunFft)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Each build of the transform in the program, side by side; one this processor cannot run is
// skipped.
void BM_RunFftBuild(benchmark::State& bench) {
  const FftBuild& build = FftBuilds()[static_cast<size_t>(bench.range(0))];
  bench.SetLabel(std::string(build.name));
  if (!build.runsHere) {
    bench.SkipWithError("this processor cannot run this build");
    return;
  }
  auto state = TaperedState();
  const auto input = state->FftData;
  for (auto _ : bench) {
    state->FftData = input;
    build.run(state->FftData.data(), kBlockLength);
    benchmark::DoNotOptimize(state->FftData.data());
  }
}
BENCHMARK(BM_RunFftBuild)
    ->DenseRange(0, static_cast<int>(FftBuilds().size()) - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// The computation of a pass without its painting: slide and decimate, taper, transform, rows.
void BM_AnalysisPass(benchmark::State& bench) {
  auto state = StartedState();
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    state->InputBlock = blocks[next];
    next ^= 1;
    state->InputPos = 0;
    benchmark::DoNotOptimize(SlideAndDecimate(*state));
    TaperSampleWindow(*state);
    RunFft(state->FftData.data(), kBlockLength);
    const int rows = SpectrumRowCount(*state);
    for (int r = 0; r < rows; ++r) state->SpectrumRow[r] = SpectrumRowValue(*state, r);
    benchmark::DoNotOptimize(state->SpectrumRow.data());
  }
}
BENCHMARK(BM_AnalysisPass)->Unit(benchmark::kMicrosecond)->Repetitions(5);

#ifdef TARNWICK_HAVE_FFTW
// FFTW (single precision, planned once with measurement) as a yardstick for our own transform;
// nothing in the station uses it. FFTW's backward transform has the positive exponent of ours.
// It is timed on an array of its own allocator, aligned for its vector code, as a program
// built on FFTW would hold it: the station's FftData sits 4 bytes past a 16-byte boundary, where
// FFTW falls back to slower code (BM_FftwTransformOnTheStationsArray).
class FftwArray {
 public:
  FftwArray()
      : data_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kBlockLength))),
        plan_(fftwf_plan_dft_1d(kBlockLength, data_, data_, FFTW_BACKWARD, FFTW_MEASURE)) {}
  ~FftwArray() {
    fftwf_destroy_plan(plan_);
    fftwf_free(data_);
  }
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;
  std::complex<float>* Data() { return reinterpret_cast<std::complex<float>*>(data_); }
  void Execute() { fftwf_execute(plan_); }

 private:
  fftwf_complex* data_;
  fftwf_plan plan_;
};

// The same pass with the transform done by FFTW: the same taper written straight into FFTW's
// array, and the 514 bins the rows take copied back to FftData (4 KB, a small handicap).
void BM_AnalysisPassOnFftw(benchmark::State& bench) {
  auto state = StartedState();
  FftwArray fftw;
  const int firstBin = state->FirstBin - 1;
  const int lastBin = state->LastBin;
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    state->InputBlock = blocks[next];
    next ^= 1;
    state->InputPos = 0;
    benchmark::DoNotOptimize(SlideAndDecimate(*state));
    std::complex<float>* data = fftw.Data();
    for (int n = 0; n < kBlockLength; ++n) {
      data[n] = {static_cast<float>(state->SampleWindow[n]) * state->AnalysisWindow[n], 0.0f};
    }
    fftw.Execute();
    std::copy(data + firstBin, data + lastBin + 1, state->FftData.begin() + firstBin);
    const int rows = SpectrumRowCount(*state);
    for (int r = 0; r < rows; ++r) state->SpectrumRow[r] = SpectrumRowValue(*state, r);
    benchmark::DoNotOptimize(state->SpectrumRow.data());
  }
}
BENCHMARK(BM_AnalysisPassOnFftw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// FFTW's transform alone, on its own aligned array.
void BM_FftwTransform(benchmark::State& bench) {
  const auto input = TaperedState()->FftData;
  FftwArray fftw;
  for (auto _ : bench) {
    std::copy(input.begin(), input.end(), fftw.Data());
    fftw.Execute();
    benchmark::DoNotOptimize(fftw.Data());
  }
}
BENCHMARK(BM_FftwTransform)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// FFTW's transform planned and run on the station's own FftData, 4 bytes past a 16-byte boundary.
void BM_FftwTransformOnTheStationsArray(benchmark::State& bench) {
  auto state = TaperedState();
  const auto input = state->FftData;
  auto* data = reinterpret_cast<fftwf_complex*>(state->FftData.data());
  fftwf_plan plan = fftwf_plan_dft_1d(kBlockLength, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  state->FftData = input;  // planning with measurement writes over the array
  bench.SetLabel("FftData at " +
                 std::to_string(reinterpret_cast<std::uintptr_t>(state->FftData.data()) % 16) +
                 " past a 16-byte boundary");
  for (auto _ : bench) {
    state->FftData = input;
    fftwf_execute(plan);
    benchmark::DoNotOptimize(state->FftData.data());
  }
  fftwf_destroy_plan(plan);
}
BENCHMARK(BM_FftwTransformOnTheStationsArray)->Unit(benchmark::kMicrosecond)->Repetitions(5);
#endif

// The whole pass as the receive poll runs it: strip, rows, Hell column.
void BM_AnalysisPassWithPainting(benchmark::State& bench) {
  auto state = StartedState();
  PixelSurface strip(Receiver::kStripWidth, Receiver::kStripHeight);
  PixelSurface hell(Receiver::kHellWidth, Receiver::kHellHeight);
  IgnoredAnalysisEvents events;
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    state->InputBlock = blocks[next];
    next ^= 1;
    AnalyseInputBlock(*state, &strip, hell, events);
    benchmark::DoNotOptimize(hell.Data());
  }
}
BENCHMARK(BM_AnalysisPassWithPainting)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// A sound card's input that a benchmark tells of a gap, as the card's device does after a
// station was held up.
class GapOnlyCapture final : public CaptureDevice {
 public:
  bool Open(int, BufferDone) override { return true; }
  void AddBuffer(int, std::int16_t*) override {}
  void Start() override {}
  void Reset() override {}
  void Close() override {}
  void SetGapNotice(GapNotice notice) override { notice_ = std::move(notice); }
  void Tell(const InputGap& gap) { notice_(gap); }

 private:
  GapNotice notice_;
};

class SilentPlayback final : public PlaybackDevice {
 public:
  bool Open(int, BufferDone) override { return true; }
  void Write(int, const std::int16_t*) override {}
  void Pause() override {}
  void Restart() override {}
  void Close() override {}
};

// The longest gap the station fills: ten minutes of silent blocks, each handed over and
// analysed on the window's thread as the receive poll takes it, one at a time. The window
// stays free between them; this is what they cost in all.
void BM_LongestSilentFill(benchmark::State& bench) {
  auto state = StartedState();
  MemoryControls controls;
  MemoryWindowThread window;
  GapOnlyCapture capture;
  SilentPlayback playback;
  SoundStreams streams(*state, controls, capture, playback, window);
  Receiver receiver(*state, controls, streams);
  streams.SetCaptureWake([&] { receiver.Timer2Timer(); });
  streams.OpenPlayback(kSampleRate);
  streams.OpenCapture(kSampleRate);
  controls.SetEnabled(Component::Timer2, true);
  const std::int64_t blocks =
      std::chrono::duration_cast<std::chrono::seconds>(kLongestSilentFill).count() * kSampleRate /
      kBlockLength;
  for (auto _ : bench) {
    capture.Tell(InputGap{blocks * kBlockLength, true, blocks});
    window.RunPending();
  }
  bench.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_LongestSilentFill)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The input level's meter after each pass: the median of the block's 256 rows, and the
// smoothing of it.
void BM_InputLevelMeter(benchmark::State& bench) {
  OfflineReceiver receiver(1, kStartSensitivity, kStartThreshold);
  IgnoredAnalysisEvents events;
  receiver.Analyse(KeyedBlock(0), events);
  const SpectrumRowArray rows = receiver.State().SpectrumRow;
  InputLevelMeter meter;
  for (auto _ : bench) {
    meter.Measure(rows, false);
    benchmark::DoNotOptimize(meter.Reading(kStartSensitivity));
  }
}
BENCHMARK(BM_InputLevelMeter)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The deep view beside the pass, fed the same blocks: filter and decimate, taper, transform,
// lines; then the same with its grey scale measured and its pixels painted, as the live view
// runs it.
void BM_DeepViewLines(benchmark::State& bench) {
  auto view = std::make_unique<DeepView>();
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(view->Analyse(blocks[next]).data());
    next ^= 1;
  }
}
BENCHMARK(BM_DeepViewLines)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_DeepViewWithPainting(benchmark::State& bench) {
  auto display = std::make_unique<DeepHellDisplay>(Receiver::kHellWidth);
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    display->Analyse(blocks[next]);
    next ^= 1;
    benchmark::DoNotOptimize(display->Page().Data());
  }
}
BENCHMARK(BM_DeepViewWithPainting)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The QRSS view for a finer waterfall: 320 lines 0.17 Hz apart from a window of 16 blocks.
void BM_QrssViewLines(benchmark::State& bench) {
  auto view = std::make_unique<QrssView>();
  const AudioBlock blocks[2] = {KeyedBlock(0), KeyedBlock(1)};
  int next = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(view->Analyse(blocks[next]).data());
    next ^= 1;
  }
}
BENCHMARK(BM_QrssViewLines)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// A recording of `blocks` blocks as a WAV file in the temporary folder, made once.
class RecordingWav {
 public:
  explicit RecordingWav(std::int64_t blocks)
      : blocks_(blocks),
        path_(std::filesystem::temp_directory_path() /
              ("tarnwick-bench-" + std::to_string(getpid()) + "-" + std::to_string(blocks) +
               ".wav")) {
    WavWriter writer;
    if (!writer.Open(path_.string())) return;
    std::vector<std::int16_t> block(kBlockLength);
    std::uint32_t noise = 1;
    for (std::int64_t b = 0; b < blocks; ++b) {
      for (int i = 0; i < kBlockLength; ++i) block[i] = KeyedSample(b * kBlockLength + i, noise);
      if (!writer.Write(block.data(), kBlockLength)) return;
    }
    ok_ = writer.Close();
  }
  ~RecordingWav() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::int64_t Blocks() const { return blocks_; }
  const std::filesystem::path& Path() const { return path_; }
  bool Ok() const { return ok_; }

 private:
  std::int64_t blocks_;
  std::filesystem::path path_;
  bool ok_ = false;
};

// What `tarnwick-cli hell` spends before the PNG: read every block, analyse and paint it. Besides
// the time of the whole file: the time per block, which must not grow with the file, and how
// many times faster than the audio lasts.
void HellOfWav(benchmark::State& bench, const RecordingWav& wav) {
  if (!wav.Ok()) {
    bench.SkipWithError("cannot write the temporary WAV file");
    return;
  }
  for (auto _ : bench) {
    const WavHellResult render = RenderHellOfWav(wav.Path(), kStartSensitivity, kStartThreshold);
    if (!render.picture || render.blocks != wav.Blocks()) {
      bench.SkipWithError(render.picture ? "blocks lost" : render.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(render.picture->Data());
  }
  const auto blocks = static_cast<double>(wav.Blocks());
  bench.counters["per_block_s"] = benchmark::Counter(
      blocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  bench.counters["x_real_time"] = benchmark::Counter(blocks * kBlockLength / kSampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// A full 45-minute recording: 7294 blocks.
void BM_HellOfFullRecordingWav(benchmark::State& bench) {
  static const RecordingWav wav(kFullRecordingBlocks);
  HellOfWav(bench, wav);
}
BENCHMARK(BM_HellOfFullRecordingWav)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// `tarnwick-cli hell --deep` of the same 45 minutes.
void BM_DeepHellOfFullRecordingWav(benchmark::State& bench) {
  static const RecordingWav wav(kFullRecordingBlocks);
  if (!wav.Ok()) {
    bench.SkipWithError("cannot write the temporary WAV file");
    return;
  }
  for (auto _ : bench) {
    const WavHellResult render = RenderDeepHellOfWav(wav.Path());
    if (!render.picture || render.blocks != wav.Blocks()) {
      bench.SkipWithError(render.picture ? "blocks lost" : render.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(render.picture->Data());
  }
  bench.counters["per_block_s"] = benchmark::Counter(
      static_cast<double>(wav.Blocks()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeepHellOfFullRecordingWav)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// A night's listening: 12 hours, 116,279 blocks, a WAV file of 952 MB.
void BM_HellOf12HourWav(benchmark::State& bench) {
  static const RecordingWav wav(12LL * 3600 * kSampleRate / kBlockLength);
  HellOfWav(bench, wav);
}
BENCHMARK(BM_HellOf12HourWav)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
