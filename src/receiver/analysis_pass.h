// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/pixel_surface.h"
#include "state/station_state.h"

namespace tarnwick {

class NoiseFloorContrast;

// What one analysis pass tells the world beyond the station state and its two pictures. The
// live receiver turns these into the overload lamp and the recording; the command-line tool
// into its own outputs. Both run the very same pass.
class AnalysisEvents {
 public:
  // A sample of this block went beyond ±32500: the receiver's audio is too loud. Raised once
  // per block, during the decimation, however many samples were too loud.
  virtual void InputOverload() = 0;
  // SpectrumRow holds this block's 256 rows and the strip is painted; the Hell column is
  // still to come. This is where a running recording takes the rows.
  virtual void AppendRecord() = 0;

 protected:
  ~AnalysisEvents() = default;
};

// Input samples beyond these count as overload; the limits themselves do not.
inline constexpr int kOverloadHigh = 32500;
inline constexpr int kOverloadLow = -32500;

// One analysis pass over InputBlock, from setting InputPos to the Hell column: scroll the
// strip, slide the window and decimate, taper, transform, the 256 rows each painted into the
// strip, the recording's turn, the Hell column. The caller owns InputBlockReady and the
// receive poll around it. Works in the state's fixed arrays; allocates nothing.
// `strip`: nullptr where no strip is shown (the command-line tool's passes), which spares a
// sixth of the pass.
// `hellContrast`: nullptr for the Hell channels shaded by the sliders, as the station shades
// them; given, the channels' grey comes from the noise floor it measures (hell_auto_contrast.h).
void AnalyseInputBlock(StationState& state, PixelSurface* strip, PixelSurface& hell,
                       AnalysisEvents& events, NoiseFloorContrast* hellContrast = nullptr);

// The steps of the pass, for the pass itself and for measuring them.

// Moves the newer half of SampleWindow to the older half and fills the newer half with the
// even-numbered samples of InputBlock (no filter before: 4512.5 Hz comes out at 1000 Hz).
// Returns whether a taken sample was beyond the overload limits.
bool SlideAndDecimate(StationState& state);

// FftData = SampleWindow × AnalysisWindow, imaginary parts zero.
void TaperSampleWindow(StationState& state);

// Spectrum row `row` of the transformed FftData: the larger power of bins FirstBin + 2·row and
// FirstBin + 2·row − 1, each part divided by FftScale first (the lower bin's on a tie).
float SpectrumRowValue(const StationState& state, int row);

// How many rows the pass produces: rows while FirstBin + 2·row ≤ LastBin, at most 256.
int SpectrumRowCount(const StationState& state);

}  // namespace tarnwick
