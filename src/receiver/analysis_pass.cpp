// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/analysis_pass.h"

#include <algorithm>

#include "receiver/fft.h"
#include "receiver/hell_auto_contrast.h"
#include "receiver/live_display.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {

bool SlideAndDecimate(StationState& state) {
  std::copy(state.SampleWindow.begin() + kHalfWindow, state.SampleWindow.end(),
            state.SampleWindow.begin());
  // Without a branch per sample the compiler takes the samples a vector at a time; the test
  // for overload then is an OR over the block.
  const std::int16_t* input = state.InputBlock.data();
  std::int32_t* newest = state.SampleWindow.data() + kHalfWindow;
  int beyond = 0;
  for (int m = 0; m < kHalfWindow; ++m) {
    const std::int32_t sample = input[2 * m];
    newest[m] = sample;
    beyond |= static_cast<int>(sample > kOverloadHigh) | static_cast<int>(sample < kOverloadLow);
  }
  state.InputPos = 2 * kHalfWindow;
  return beyond != 0;
}

void TaperSampleWindow(StationState& state) {
  // Real and imaginary parts as the floats they are laid out as, so that the compiler can
  // write them a vector at a time.
  auto* data = reinterpret_cast<float*>(state.FftData.data());
  for (int n = 0; n < kBlockLength; ++n) {
    data[2 * n] = static_cast<float>(state.SampleWindow[n]) * state.AnalysisWindow[n];
    data[2 * n + 1] = 0.0f;
  }
}

float SpectrumRowValue(const StationState& state, int row) {
  const int binA = state.FirstBin + 2 * row;
  const int binB = binA - 1;
  const std::complex<float> a = state.FftData[binA];
  const std::complex<float> b = state.FftData[binB];
  const float aRe = a.real() / state.FftScale;
  const float aIm = a.imag() / state.FftScale;
  const float bRe = b.real() / state.FftScale;
  const float bIm = b.imag() / state.FftScale;
  const float powerA = aRe * aRe + aIm * aIm;
  const float powerB = bRe * bRe + bIm * bIm;
  return powerA > powerB ? powerA : powerB;
}

int SpectrumRowCount(const StationState& state) {
  int rows = 0;
  while (rows < kRowCount && state.FirstBin + 2 * rows <= state.LastBin) ++rows;
  return rows;
}

void AnalyseInputBlock(StationState& state, PixelSurface* strip, PixelSurface& hell,
                       AnalysisEvents& events, NoiseFloorContrast* hellContrast) {
  state.InputPos = 0;
  if (strip != nullptr) ScrollSpectrumStrip(*strip);
  if (SlideAndDecimate(state)) events.InputOverload();
  TaperSampleWindow(state);
  RunFft(state.FftData.data(), kBlockLength);
  const int rows = SpectrumRowCount(state);
  for (int r = 0; r < rows; ++r) {
    const float value = SpectrumRowValue(state, r);
    state.SpectrumRow[r] = value;
    if (strip != nullptr) PaintStripRow(state, *strip, r, value);
  }
  events.AppendRecord();
  if (hellContrast != nullptr) {
    PaintHellColumnByContrast(state, *hellContrast, hell);
  } else {
    PaintHellColumn(state, hell);
  }
}

}  // namespace tarnwick
