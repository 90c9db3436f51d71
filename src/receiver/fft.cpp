// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/fft.h"

#include <array>
#include <cmath>

#include "receiver/fft_builds.h"
#include "receiver/fft_tables.h"

namespace tarnwick {

namespace {

// The station's own value of 2 pi, shared with the taper.
constexpr double kTwoPi = 6.2831852;

FftTables MakeTables() {
  FftTables tables;
  tables.twiddleRe[0] = 0.0f;
  tables.twiddleIm[0] = 0.0f;
  for (int h = 1; h < kMaxFftLength; h *= 2) {
    const float theta = static_cast<float>(kTwoPi / (2.0 * h));
    const double halfSine = std::sin(static_cast<double>(theta) / 2.0);
    const float wpr = static_cast<float>(-2.0 * halfSine * halfSine);
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int m = 0; m < h; ++m) {
      tables.twiddleRe[h + m] = wr;
      tables.twiddleIm[h + m] = wi;
      const float oldWr = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + oldWr * wpi);
    }
  }
  for (int n = 0; n < kMaxFftLength; ++n) {
    int reversed = 0;
    for (int bit = 0; bit < kMaxFftBits; ++bit)
      reversed |= ((n >> bit) & 1) << (kMaxFftBits - 1 - bit);
    tables.reversed[n] = static_cast<std::uint16_t>(reversed);
  }
  return tables;
}

bool ProcessorHasAvx2() {
#ifdef TARNWICK_FFT_AVX2_BUILD
  // Also false where the system does not save the wide registers on a task switch.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const std::array<FftBuild, 2>& Builds() {
  static const std::array<FftBuild, 2> builds = {
      FftBuild{"portable", fft_portable::RunFft, true},
#ifdef TARNWICK_FFT_AVX2_BUILD
      FftBuild{"AVX2", fft_avx2::RunFft, ProcessorHasAvx2()},
#else
      FftBuild{"AVX2", nullptr, false},
#endif
  };
  return builds;
}

// The fastest build this processor runs: the last one in the list that runs here.
const FftBuild& Chosen() {
  static const FftBuild* const chosen = [] {
    const FftBuild* best = &Builds().front();
    for (const FftBuild& build : Builds()) {
      if (build.runsHere) best = &build;
    }
    return best;
  }();
  return *chosen;
}

}  // namespace

const FftTables& SharedFftTables() {
  static const FftTables tables = MakeTables();
  return tables;
}

std::span<const FftBuild> FftBuilds() {
  return Builds();
}

std::string_view FftBuildInUse() {
  return Chosen().name;
}

void RunFft(std::complex<float>* data, int count) {
  static const auto run = Chosen().run;
  run(data, count);
}

}  // namespace tarnwick
