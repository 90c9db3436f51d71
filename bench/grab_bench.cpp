// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "publish/grabs/waterfall_stack.h"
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

// The period of `minutes` that the scene's history ends.
GrabPeriod PeriodOf(double minutes) {
  return GrabPeriod{1797366000.0, 1797366000.0 + minutes * 60.0};
}

// A grabber of the scene; with `more`, also the stack of six periods and the 24 hours.
struct Grabbing {
  Grabbing(GrabScene& scene, double minutes, bool more)
      : stack(6, minutes),
        day(BandHistory::ForPeriod(24 * 60.0)),
        grabber(scene.hell, scene.band, *scene.state) {
    if (!more) return;
    for (int k = 0; k < 6; ++k) stack.Add(scene.band, PeriodOf(minutes));
    GrabScene whole(24 * 60.0);
    day = whole.band;
    grabber.AddStack(stack);
    grabber.AddDay(day);
  }
  WaterfallStack stack;
  BandHistory day;
  PictureGrabber grabber;
};

void BM_TakeTheGrab(benchmark::State& bench) {
  const double minutes = static_cast<double>(bench.range(0));
  GrabScene scene(minutes);
  Grabbing grabbing(scene, minutes, bench.range(1) != 0);
  for (auto _ : bench) benchmark::DoNotOptimize(grabbing.grabber.Take(PeriodOf(minutes)));
  bench.counters["waterfall_columns"] = scene.band.Count();
}
// The default ten minutes, an hour, a day (the longest as means of 117 blocks a column); and
// ten minutes with the stack of six periods and the 24 hours besides.
BENCHMARK(BM_TakeTheGrab)
    ->Args({10, 0})
    ->Args({60, 0})
    ->Args({1440, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

void BM_EncodeTheGrab(benchmark::State& bench) {
  const double minutes = static_cast<double>(bench.range(0));
  GrabScene scene(minutes);
  Grabbing grabbing(scene, minutes, bench.range(1) != 0);
  const GrabJob job = grabbing.grabber.Take(PeriodOf(minutes));
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const GrabPictures pictures = job.encode();
    bytes = 0;
    for (const GrabPicture& picture : pictures) bytes += picture.png->size();
  }
  bench.counters["png_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_EncodeTheGrab)
    ->Args({10, 0})
    ->Args({1440, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PublishThePage(benchmark::State& bench) {
  GrabScene scene(10.0);
  PictureGrabber grabber(scene.hell, scene.band, *scene.state);
  const GrabJob job = grabber.Take(PeriodOf(10.0));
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
