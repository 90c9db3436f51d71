// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/shading.h"

namespace tarnwick {

Rgb ShadeOf(const StationState& state, float value) {
  const double x = static_cast<double>(state.DisplayGain) * static_cast<double>(value) -
                   static_cast<double>(state.DisplayThreshold);
  // Clamping before the conversion gives the same index as truncate-then-clamp for every
  // number, and never converts a value that does not fit an int. NaN fails both tests.
  int index = 0;
  if (x >= 255.0) {
    index = 255;
  } else if (x >= 1.0) {
    index = static_cast<int>(x);
  }
  return state.GrayPalette[255 - index];
}

}  // namespace tarnwick
