// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/rgb.h"
#include "state/station_state.h"

namespace tarnwick {

// The grey of a spectrum value on the displays: dark print on a white page. The Sensitivity
// slider sets DisplayGain and the Threshold slider DisplayThreshold; the shade index is
//   DisplayGain × value − DisplayThreshold (in double), truncated toward zero, held to 0..255,
// and the colour is GrayPalette[255 − index]: white below one step, black from 255 up.
//
// Values that are not ordinary numbers (from a damaged recording, or a gain of zero times an
// infinity) still get a shade: NaN paints white, so damage never looks like a signal; +inf
// and anything scaling above 255 paint black; -inf and anything scaling below 1 paint white.
Rgb ShadeOf(const StationState& state, float value);

}  // namespace tarnwick
