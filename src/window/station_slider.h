// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

namespace tarnwick {

// A slider that knows when the operator is stepping it with the keys. After a move the station
// hands the focus back to the transmit text, so that typing goes on; a slider stepped with the
// arrow keys has to keep the focus instead, or the next key would type into the text.
class StationSlider : public QSlider {
 public:
  using QSlider::QSlider;
  // True while a key the slider has is being handled, the move it makes included.
  bool SteppedByKeys() const { return steppedByKeys_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool steppedByKeys_ = false;
};

}  // namespace tarnwick
