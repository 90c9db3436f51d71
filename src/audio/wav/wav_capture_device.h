// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "audio/streams/sound_device.h"
#include "audio/wav/block_pacer.h"
#include "audio/wav/capture_buffers.h"
#include "audio/wav/wav_file.h"
#include "state/station_state.h"

namespace tarnwick {

// A recording standing in for the receiver's audio (any file WavReader reads, heard as 16-bit
// mono at 11025 samples/s): its blocks fill the queued buffers at real time, or `pace` times
// faster, on a thread of the device's own. Whole blocks only: at the end
// of the file the part-block left over is dropped and capture stops for good, so the station
// runs on with still displays. While capture is stopped, or the station has not yet taken the
// last block, the file waits: nothing is skipped, at any pace.
class WavCaptureDevice : public CaptureDevice {
 public:
  // `pace`: times real time, from kMinPace to kMaxPace. `channel`: 0 mixes the file's
  // channels, 1 and up takes that one alone.
  WavCaptureDevice(std::string path, double pace, int channel = 0);
  ~WavCaptureDevice() override { Close(); }
  WavCaptureDevice(const WavCaptureDevice&) = delete;
  WavCaptureDevice& operator=(const WavCaptureDevice&) = delete;

  // Opens the file ahead of Open, so that a wrong one is refused before the station starts.
  // False, with Error(), for a bad pace or a file that is missing, unreadable, of no format
  // WavReader reads or without the channel asked for.
  bool Prepare();
  // Why Prepare or Open failed.
  const std::string& Error() const { return error_; }

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  void Close() override;
  bool WaitsForTheStation() const override { return true; }

  // True once the last whole block of the file has been delivered.
  bool AtEnd() const;
  // Called once, on the device's thread, after the last whole block was delivered, with the
  // number of blocks delivered. Set before Open.
  void SetEndNotice(std::function<void(std::int64_t blocks)> notice) {
    endNotice_ = std::move(notice);
  }

 private:
  void Run();

  const std::string path_;
  const double pace_;
  const int channel_;
  std::string error_;
  WavReader reader_;  // the device's thread only, once open
  bool prepared_ = false;

  mutable CaptureBuffers buffers_;
  std::function<void(std::int64_t)> endNotice_;
  BlockPacer pacer_;
  AudioBlock block_{};  // the block just read, until it is known to be whole
  bool atEnd_ = false;  // under the buffers' lock
  std::thread thread_;
};

}  // namespace tarnwick
