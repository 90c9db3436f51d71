// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "audio/streams/buffer_queue.h"
#include "audio/streams/sound_device.h"
#include "audio/wav/block_pacer.h"
#include "audio/wav/wav_file.h"
#include "state/station_state.h"

namespace tarnwick {

// A WAV file standing in for the transmitter's audio input: each played buffer is appended to
// the file and announced, at real time or `pace` times faster, on a thread of the device's
// own. While paused nothing is written. The file is made (an old one replaced) by the first
// block played, so a station that never transmits leaves it alone. The header is brought up
// to date with every block, so the file is whole while the station still runs and also when
// it is killed. A write that fails is a failure of the device: the file keeps the blocks
// written before it, and nothing more is written to it in this run.
class WavPlaybackDevice : public PlaybackDevice {
 public:
  // `pace`: times real time, from kMinPace to kMaxPace.
  WavPlaybackDevice(std::string path, double pace);
  ~WavPlaybackDevice() override { Close(); }
  WavPlaybackDevice(const WavPlaybackDevice&) = delete;
  WavPlaybackDevice& operator=(const WavPlaybackDevice&) = delete;

  // Checks ahead of Open that the file can be written, so that an unwritable one is refused
  // before the station starts. False, with Error(), for a bad pace or a file that cannot be
  // written.
  bool Prepare();
  // Why Prepare or Open failed.
  const std::string& Error() const { return error_; }

  bool Open(int sampleRate, BufferDone done) override;
  void Write(int index, const std::int16_t* samples) override;
  void Pause() override;
  void Restart() override;
  // Also completes the file.
  void Close() override;
  std::string LostAudio() const override;
  // A block that could not be written (a full disk): the file holds every block before it,
  // whole, and takes nothing more in this run; the station is told at once.
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override;

 private:
  void Run();
  // The device's thread: makes the file at the first block; false once that failed.
  bool OpenFileOnce();

  const std::string path_;
  const double pace_;
  std::string error_;
  WavWriter writer_;         // the device's thread only, once open
  bool fileOpen_ = false;    // the device's thread only
  bool fileFailed_ = false;  // the device's thread only
  std::string lost_;         // the first write that failed, guarded by mutex_
  FailureNotice notice_;     // guarded by mutex_
  bool prepared_ = false;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  BufferDone done_;
  std::array<AudioBlock, kStreamBuffers> slots_{};
  BufferQueue<int> queue_;
  BlockPacer pacer_;
  AudioBlock playing_{};  // the block being written, out of the window thread's reach
  bool paused_ = true;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace tarnwick
