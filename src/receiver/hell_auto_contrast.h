// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/pixel_surface.h"
#include "state/station_state.h"
#include "receiver/noise_floor_contrast.h"

namespace tarnwick {

// The station's ten Hell channels in a grey scale that finds the signal by itself, as the
// deep view's does, instead of the Sensitivity and Threshold sliders: a choice for the
// operator, off unless a caller asks for it. The channels, their values and the places of
// their pixels stay the station's own; only the grey of each pixel comes from the noise floor
// measured over the ten channels. At the start settings a signal at −22 dB SNR in 2500 Hz
// shows 4 grey levels darker than the noise at an input of −30 dBFS, and not at all at −50
// dBFS; in this scale it stands well clear of the noise at any input level.

// A channel shows the largest of its four bins, whose mean in noise lies about 2.5 dB over
// its lower quartile (single bins: 5.4 dB); the floor of ten channels a block is smoothed
// over 32 blocks (12 s).
ContrastSettings HellChannelContrast();

// The value channel `channel` (0..9) shows for this block: the larger of its two spectrum
// rows, the upper on a tie, as PaintHellColumn takes it.
float HellChannelValue(const StationState& state, int channel);

// PaintHellColumn in `contrast`'s shades: measures the ten channels' values of this block into
// `contrast`, paints them at the same two pixels of each channel, steps HellRow and moves the
// page after a column exactly as PaintHellColumn does.
void PaintHellColumnByContrast(StationState& state, NoiseFloorContrast& contrast,
                               PixelSurface& hell);

}  // namespace tarnwick
