// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/station_slider.h"

namespace tarnwick {

void StationSlider::keyPressEvent(QKeyEvent* event) {
  steppedByKeys_ = true;
  QSlider::keyPressEvent(event);
  steppedByKeys_ = false;
}

}  // namespace tarnwick
