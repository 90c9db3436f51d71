// What the published pictures and the station's page cost: on the window's thread, the pixels
// of a grab taken (the waterfall painted from its history, both pictures with their captions
// and scales) every grab period, a page publication every two seconds, and the band history's
// share of each analysis pass; on the grab worker, both pictures encoded as PNG. What the
// window's thread takes holds up the passes and refills behind it, so it must stay well inside
// one block (4096 samples at 11025 samples/s, 371 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "programs/station/page_publisher.h"
#include "publish/grabs/band_history.h"
#include "publish/page/page_server.h"
#include "publish/pictures/picture_grabber.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {
namespace {

// A station's state with its sliders where they start, and a history of noise with a weak
// keyed tone in it, full for the period.
struct GrabScene {
  explicit GrabScene(double minutes) : band(BandHistory::ForPeriod(minutes)) {
    state->Callsign = "G4ABC";
    state->DialFrequencyHz = 10138700.0;
    FillGreyLevels(state->GrayPalette);
    state->DisplayGain = GainOfSensitivity(kStartSensitivity);
    SpectrumRowArray rows{};
    std::uint32_t noise = 12345u;
    const int blocks = band.Capacity() * band.BlocksPerColumn();
    for (int b = 0; b < blocks; ++b) {
      for (float& r : rows) {
        noise = noise * 1664525u + 1013904223u;
        r = static_cast<float>(noise >> 16) * 0.05f;
      }
      if (b % 7 < 3) rows[127] += 60000.0f;
      band.Add(rows, 1797366000.0 + b * 0.3715);
    }
    for (int x = 0; x < hell.Width(); x += 2) hell.SetPixel(x, (x * 7) % hell.Height(), kBlack);
  }
  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  BandHistory band;
  PixelSurface hell{521, 280};
};

void BM_TakeTheGrab(benchmark::State& bench) {
  const double minutes = static_cast<double>(bench.range(0));
  GrabScene scene(minutes);
  const auto when = static_cast<std::time_t>(1797366000.0 + minutes * 60.0);
  PictureGrabber grabber(scene.hell, scene.band, *scene.state, minutes, [&] { return when; });
  for (auto _ : bench) benchmark::DoNotOptimize(grabber.Take());
  bench.counters["waterfall_columns"] = scene.band.Count();
}
// The default ten minutes, an hour, a day (the longest as means of 117 blocks a column).
BENCHMARK(BM_TakeTheGrab)->Arg(10)->Arg(60)->Arg(1440)->Unit(benchmark::kMillisecond);

void BM_EncodeTheGrab(benchmark::State& bench) {
  const double minutes = static_cast<double>(bench.range(0));
  GrabScene scene(minutes);
  const auto when = static_cast<std::time_t>(1797366000.0 + minutes * 60.0);
  PictureGrabber grabber(scene.hell, scene.band, *scene.state, minutes, [&] { return when; });
  const GrabJob job = grabber.Take();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const GrabPictures pictures = job.encode();
    bytes = pictures[0].png->size() + pictures[1].png->size();
  }
  bench.counters["png_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_EncodeTheGrab)->Arg(10)->Arg(1440)->Unit(benchmark::kMillisecond);

void BM_PublishThePage(benchmark::State& bench) {
  GrabScene scene(10.0);
  PictureGrabber grabber(scene.hell, scene.band, *scene.state, 10.0,
                         [] { return std::time_t{1797366600}; });
  const GrabJob job = grabber.Take();
  PageServer server;  // not started: only the publication is measured
  app::PagePublisher page(server, *scene.state);
  page.TakePictures(job.when, job.encode());
  for (auto _ : bench) page.Publish();
}
BENCHMARK(BM_PublishThePage)->Unit(benchmark::kMicrosecond);

void BM_BandHistoryAdd(benchmark::State& bench) {
  BandHistory band = BandHistory::ForPeriod(10.0);
  SpectrumRowArray rows{};
  double t = 0.0;
  for (auto _ : bench) {
    band.Add(rows, t += 0.3715);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BandHistoryAdd);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
