// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/batch_devices.h"

#include <algorithm>

namespace tarnwick {

// Queues sound buffers and plays them on request: Write copies samples into a slot, and PlayOne,
// once Restart has lifted the pause set here, hands over the oldest.
bool BatchPlayback::Open(int, BufferDone done) {
  done_ = std::move(done);
  paused_ = true;
  return true;
}

void BatchPlayback::Write(int index, const std::int16_t* samples) {
  if (index != 0 && index != 1) return;
  std::copy(samples, samples + kBlockLength, slots_[index].begin());
  if (std::find(queue_.begin(), queue_.end(), index) == queue_.end()) queue_.push_back(index);
}

bool BatchPlayback::PlayOne(const std::function<bool(const AudioBlock&)>& take) {
  if (paused_ || queue_.empty()) return false;
  const int index = queue_.front();
  // Popped before done_ runs, so a Write from that callback can queue the index again.
  queue_.pop_front();
  if (!take(slots_[index])) return false;
  if (done_) done_(index);
  return true;
}

}  // namespace tarnwick
