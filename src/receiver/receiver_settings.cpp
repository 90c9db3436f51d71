// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/receiver_settings.h"

#include <cmath>
#include <cstdint>

namespace tarnwick {

namespace {
constexpr double kTwoPi = 6.2831852;

// One point of the 2048-point raised cosine, counted from its zero at i = 1.
float RaisedCosine(int i) {
  return static_cast<float>((1.0 - std::cos(kTwoPi * (i - 1) / 2048.0)) / 2.0);
}
}  // namespace

void ApplyAnalysisConstants(StationState& state) {
  state.HalfWindowLength = kAnalysisHalfWindowLength;
  state.FftScale = 2048.0f;
  state.FirstBin = kAnalysisFirstBin;
  state.LastBin = kAnalysisLastBin;
}

void FillAnalysisTaper(std::array<float, kBlockLength>& window) {
  // Rising half on 0..1023, flat middle, then the falling half of the same curve (its points
  // 1024..2047) on 3072..4095. Entry 0 is the curve at -1, just before its zero, so the
  // taper has no step at the oldest sample of the window.
  for (int i = 0; i < 1024; ++i) window[i] = RaisedCosine(i);
  for (int i = 1024; i < 3072; ++i) window[i] = 1.0f;
  for (int i = 1024; i < 2048; ++i) window[i + 2048] = RaisedCosine(i);
}

void FillGreyLevels(std::array<Rgb, 256>& palette) {
  for (int l = 0; l < 256; ++l) {
    const auto level = static_cast<std::uint8_t>(l);
    palette[l] = Rgb{level, level, level};
  }
}

float GainOfSensitivity(int position) {
  // Squared in 64 bits: a slider position never overflows, whatever the window reports.
  const std::int64_t squared = static_cast<std::int64_t>(position) * position;
  // The product is formed in double and rounded once to single, so every position gets the
  // nearest single-precision gain.
  return static_cast<float>(static_cast<double>(squared) * 0.00005);
}

StripEdgeFrequencies StripEdgesOf(const StationState& state) {
  // Whole hertz of a bin: bin × 11025 / (2 × 4096), truncated, in unsigned arithmetic.
  const unsigned perBinDivisor = static_cast<unsigned>(state.HalfWindowLength) * 4u;
  if (perBinDivisor == 0) return {};
  StripEdgeFrequencies edges;
  edges.bottom = (static_cast<unsigned>(state.LastBin) + 1u) * 11025u / perBinDivisor;
  edges.top = static_cast<unsigned>(state.FirstBin) * 11025u / perBinDivisor;
  if (state.SoundClockPpm != 0.0) {
    // A sound card's clock off by so much moves the edges' audio frequencies in proportion,
    // still truncated to the hertz (1000 ppm is 1.3 Hz at the strip's foot).
    const double scale = 1.0 + state.SoundClockPpm * 1e-6;
    const double binHz = 11025.0 / perBinDivisor;
    edges.bottom =
        static_cast<unsigned>((static_cast<double>(state.LastBin) + 1.0) * binHz * scale);
    edges.top = static_cast<unsigned>(static_cast<double>(state.FirstBin) * binHz * scale);
  }
  return edges;
}

}  // namespace tarnwick
