#include "receiver/analysis_pass.h"

#include <algorithm>

#include "receiver/fft.h"
#include "receiver/live_display.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {

bool SlideAndDecimate(StationState& state) {
  std::copy(state.SampleWindow.begin() + kHalfWindow, state.SampleWindow.end(),
            state.SampleWindow.begin());
  bool overloaded = false;
  int pos = 0;
  for (int m = 0; m < kHalfWindow; ++m) {
    const std::int32_t sample = state.InputBlock[pos];
    state.SampleWindow[kHalfWindow + m] = sample;
    if (sample > kOverloadHigh || sample < kOverloadLow) overloaded = true;
    pos += 2;
  }
  state.InputPos = pos;
  return overloaded;
}

void TaperSampleWindow(StationState& state) {
  for (int n = 0; n < kBlockLength; ++n) {
    state.FftData[n] = {static_cast<float>(state.SampleWindow[n]) * state.AnalysisWindow[n], 0.0f};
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

void AnalyseInputBlock(StationState& state, PixelSurface& strip, PixelSurface& hell,
                       AnalysisEvents& events) {
  state.InputPos = 0;
  ScrollSpectrumStrip(strip);
  if (SlideAndDecimate(state)) events.InputOverload();
  TaperSampleWindow(state);
  RunFft(state.FftData.data(), kBlockLength);
  const int rows = SpectrumRowCount(state);
  for (int r = 0; r < rows; ++r) {
    const float value = SpectrumRowValue(state, r);
    state.SpectrumRow[r] = value;
    PaintStripRow(state, strip, r, value);
  }
  events.AppendRecord();
  PaintHellColumn(state, hell);
}

}  // namespace tarnwick
