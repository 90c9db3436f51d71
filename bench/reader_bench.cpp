// SPDX-License-Identifier: GPL-3.0-or-later
// How weak a slow Hell signal each display still shows readably, by the objective reader of
// hell_reader.h: the SNR in 2500 Hz at which one character in ten is misread, for the
// station's ten channels (start settings) and for the deep view, at each speed, in white noise
// and in noise cut at 2.7 kHz. Each figure pools six tones (on a channel, between channels 3
// and 4 and between 5 and 6, between two of the deep view's lines, on bins) and three noise
// seeds: 540 characters at every ratio tried (or TARNWICK_READER_SEEDS seeds, 180 each).
//
// A run takes about three minutes on eight threads: each case reads 1.5 to 5 million blocks.
// Its threads: TARNWICK_READER_THREADS, else half the processors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hell_reader.h"

namespace tarnwick::reader {
namespace {

// On a bin near a channel's lower edge; on the border of channels 3 and 4; halfway between two
// of the deep view's lines; on a bin inside channel 5; on the border of channels 5 and 6; and
// 0.42 of a line off a line in channel 6.
const std::vector<double> kTones = {985.0, 989.85, 992.88, 997.26, 1000.63, 1003.7};

// Three noise seeds, or TARNWICK_READER_SEEDS of them for a closer figure (each seed adds 180
// characters a ratio; 540 characters give the 10 % point to about ±0.3 dB).
std::vector<std::uint32_t> Seeds() {
  int count = 3;
  if (const char* given = std::getenv("TARNWICK_READER_SEEDS"))
    count = std::max(1, std::atoi(given));
  std::vector<std::uint32_t> seeds;
  for (int s = 1; s <= count; ++s) seeds.push_back(static_cast<std::uint32_t>(s));
  return seeds;
}

int Threads() {
  if (const char* given = std::getenv("TARNWICK_READER_THREADS")) {
    const int n = std::atoi(given);
    if (n > 0) return n;
  }
  return std::max(1u, std::thread::hardware_concurrency() / 2);
}

const std::vector<const GlyphTemplates*>& TemplatesAt(int speedFactor) {
  static std::vector<std::unique_ptr<GlyphTemplates>> kept[5];
  static std::vector<const GlyphTemplates*> shown[5];
  if (shown[speedFactor].empty()) {
    kept[speedFactor].resize(kTones.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < kTones.size(); ++t) {
      pool.emplace_back([&, t] {
        kept[speedFactor][t] = std::make_unique<GlyphTemplates>(speedFactor, kTones[t]);
      });
    }
    for (std::thread& t : pool) t.join();
    for (const auto& t : kept[speedFactor]) shown[speedFactor].push_back(t.get());
  }
  return shown[speedFactor];
}

// The ratios tried, from a strong signal down in steps of 1 dB, until both displays misread
// at least a third of the characters; a start that already misreads 10 % is moved up first.
std::vector<RatePoint> Scan(int speedFactor, Noise noise, double start) {
  const auto& tones = TemplatesAt(speedFactor);
  const int threads = Threads();
  std::vector<RatePoint> points;
  const std::vector<std::uint32_t> seeds = Seeds();
  auto read = [&](double snr) { return ReadAt(snr, speedFactor, noise, tones, seeds, threads); };
  points.push_back(read(start));
  while (std::max(points.front().rate[0], points.front().rate[1]) >= 0.1) {
    points.insert(points.begin(), read(points.front().snr2500Db + 2.0));
  }
  while (std::min(points.back().rate[0], points.back().rate[1]) < 1.0 / 3.0) {
    points.push_back(read(points.back().snr2500Db - 1.0));
  }
  return points;
}

void BM_SnrAtTenPercentErrors(benchmark::State& bench) {
  const int speedFactor = static_cast<int>(bench.range(0));
  const Noise noise = bench.range(1) == 0 ? Noise::White : Noise::CutAt2700Hz;
  const double channelsGuess = speedFactor == 1 ? -21.0 : speedFactor == 2 ? -22.5 : -24.5;
  const double start = channelsGuess + (noise == Noise::White ? 3.0 : 0.0);
  std::vector<RatePoint> points;
  for (auto _ : bench) points = Scan(speedFactor, noise, start);
  const double channels = RatioAtTenPercent(points, DisplayKind::Channels);
  const double deep = RatioAtTenPercent(points, DisplayKind::Deep);
  bench.counters["channels_dB"] = channels;
  bench.counters["deep_dB"] = deep;
  bench.counters["deeper_by_dB"] = channels - deep;
  bench.counters["characters"] = points.empty() ? 0 : points.front().characters;
  std::string label = std::string(noise == Noise::White ? "white" : "cut at 2.7 kHz") + ", speed " +
                      std::to_string(speedFactor) + "; CER channels/deep:";
  for (const RatePoint& p : points) {
    char text[64];
    std::snprintf(text, sizeof text, " %.1f dB %.1f/%.1f %%", p.snr2500Db, 100 * p.rate[0],
                  100 * p.rate[1]);
    label += text;
  }
  bench.SetLabel(label);
}
BENCHMARK(BM_SnrAtTenPercentErrors)
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->ArgNames({"speed", "cut"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The input level at which the station's channels at their start settings begin to lose weak
// signals: the SNR in 2500 Hz at which they misread one character in ten, with the noise at
// the input from -60 to -10 dBFS (as `send --noise` counts it) and the signal kept at the same
// ratio over it. Where the noise is too low, weak signals fall under the first grey level of
// the display and the page stays white; where it is high, peaks clip. Speed 1, white noise,
// the tones and seeds of the scans above; the channels alone (a scan takes about a minute on
// eight threads).
void BM_ChannelsByInputNoiseLevel(benchmark::State& bench) {
  const double noiseDb = static_cast<double>(bench.range(0));
  const auto& tones = TemplatesAt(1);
  const std::vector<std::uint32_t> seeds = Seeds();
  const int threads = Threads();
  auto read = [&](double snr) {
    return ReadAt(snr, 1, Noise::White, tones, seeds, threads, noiseDb, true);
  };
  std::vector<RatePoint> points;
  for (auto _ : bench) {
    points.clear();
    // From a signal strong enough to be read at any level down in steps of 1 dB, until the
    // channels misread a third of the characters.
    points.push_back(read(-18.0));
    while (points.front().rate[0] >= 0.1 && points.front().snr2500Db < 20.0) {
      points.insert(points.begin(), read(points.front().snr2500Db + 2.0));
    }
    while (points.back().rate[0] < 1.0 / 3.0) points.push_back(read(points.back().snr2500Db - 1.0));
  }
  bench.counters["channels_dB"] = RatioAtTenPercent(points, DisplayKind::Channels);
  bench.counters["characters"] = points.empty() ? 0 : points.front().characters;
  std::string label = "noise " + std::to_string(static_cast<int>(noiseDb)) + " dBFS; CER:";
  for (const RatePoint& p : points) {
    char text[48];
    std::snprintf(text, sizeof text, " %.1f dB %.1f %%", p.snr2500Db, 100 * p.rate[0]);
    label += text;
  }
  bench.SetLabel(label);
}
BENCHMARK(BM_ChannelsByInputNoiseLevel)
    ->DenseRange(-60, -10, 5)
    ->ArgName("noise_dBFS")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarnwick::reader

BENCHMARK_MAIN();
