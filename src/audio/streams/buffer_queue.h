// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "audio/streams/sound_device.h"

namespace tarnwick {

// The queue of a stream's buffers in the order the card takes them. It holds at most one
// entry per buffer (or the `Room` given), so it never needs memory beyond its fixed room.
template <typename Entry, int Room = kStreamBuffers>
class BufferQueue {
 public:
  // False when the queue is full.
  bool PushBack(const Entry& entry) {
    if (count_ == Room) return false;
    entries_[(head_ + count_) % Room] = entry;
    ++count_;
    return true;
  }
  Entry& Front() { return entries_[head_]; }
  Entry& Back() { return entries_[(head_ + count_ - 1) % Room]; }
  Entry& At(int position) { return entries_[(head_ + position) % Room]; }
  void PopFront() {
    head_ = (head_ + 1) % Room;
    --count_;
  }
  void Clear() { head_ = count_ = 0; }
  bool Empty() const { return count_ == 0; }
  int Size() const { return count_; }

 private:
  std::array<Entry, Room> entries_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace tarnwick
