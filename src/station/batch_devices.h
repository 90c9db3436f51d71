// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "audio/streams/sound_device.h"
#include "keying/serial_lines.h"
#include "state/station_state.h"

namespace tarnwick {

// Stand-ins for the devices when the station runs on files: nothing is heard, keyed or
// captured, and the caller decides when a buffer has been played.

// A sound input that opens and never delivers a block.
class BatchCapture final : public CaptureDevice {
 public:
  bool Open(int, BufferDone) override { return true; }
  void AddBuffer(int, std::int16_t*) override {}
  void Start() override {}
  void Reset() override {}
  void Close() override {}
};

// A sound output that plays a buffer whenever the caller says so, handing its samples over.
class BatchPlayback final : public PlaybackDevice {
 public:
  bool Open(int sampleRate, BufferDone done) override;
  void Write(int index, const std::int16_t* samples) override;
  void Pause() override { paused_ = true; }
  void Restart() override { paused_ = false; }
  void Close() override { done_ = nullptr; }

  // Plays the buffer at the head of the queue: `take` gets its samples, then the buffer is
  // announced as played. False when paused, when nothing is queued or when `take` refuses.
  bool PlayOne(const std::function<bool(const AudioBlock&)>& take);

 private:
  BufferDone done_;
  AudioBlock slots_[2]{};
  std::deque<int> queue_;
  bool paused_ = false;
};

// A serial port that opens under any name and switches nothing.
class BatchSerialLines final : public SerialLines {
 public:
  bool Open(const std::string&) override { return true; }
  bool SetRts(bool) override { return true; }
  bool SetDtr(bool) override { return true; }
  void Close() override {}
};

}  // namespace tarnwick
