// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/streams/sound_device.h"
#include "audio/wav/block_pacer.h"
#include "audio/wav/capture_buffers.h"
#include "audio/wav/rate_converter.h"
#include "state/station_state.h"

namespace tarnwick {

// Raw audio standing in for the receiver's: signed 16-bit little-endian mono samples, with no
// header, from the standard input ("-"), a FIFO or a file, at 11025 samples/s or at another
// rate converted to it. What an SDR on a small computer gives: `rtl_fm -M usb -f 10.1387M -s
// 11025 - | tarnwick --capture-raw -`.
//
// A stream (a pipe, a FIFO, a socket, a character device) is paced by whoever writes it: the
// station waits for each block and never drops one, and while the station is not taking blocks
// (transmitting, the recording view) it reads no more than one block ahead, so the writer waits
// in its pipe. A writer that pauses is a pause of the picture, said once when it has lasted
// kPauseBlocks blocks and again when the samples come back. A regular file is paced as a
// recording is: at real time, or `pace` times faster. At the end of the input the part-block
// left over is dropped and capture stops for good; the station runs on with still displays.
class RawCaptureDevice : public CaptureDevice {
 public:
  // A writer whose samples stop for this many block times (1.5 s) has paused: longer than a
  // writer at real time takes between its writes, short enough to be told while it matters.
  static constexpr int kPauseBlocks = 4;

  // `name`: "-" for the standard input, else a path. `rate`: the samples' rate, from
  // kMinInputRate to kMaxInputRate. `pace`: times real time for a regular file, from kMinPace
  // to kMaxPace; a stream takes none (`paceGiven` false), as its writer paces it.
  RawCaptureDevice(std::string name, int rate, double pace, bool paceGiven);
  ~RawCaptureDevice() override { Close(); }
  RawCaptureDevice(const RawCaptureDevice&) = delete;
  RawCaptureDevice& operator=(const RawCaptureDevice&) = delete;

  // Opens the input ahead of Open, without waiting for a FIFO's writer, so that a wrong one is
  // refused before the station starts: false, with Error(), for a name that is missing, a
  // folder or a terminal, a rate out of bounds, or a pace given for a stream.
  bool Prepare();
  const std::string& Error() const { return error_; }
  // The input as the operator named it: "the standard input" or the path.
  std::string Shown() const;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  void Close() override;
  bool WaitsForTheStation() const override { return true; }

  // True once the input has ended and its last whole block was delivered.
  bool AtEnd() const;
  // Called once, on the device's thread, when the input has ended, with the blocks delivered
  // and why it ended ("its writer closed it", or the reason a read failed). Set before Open.
  void SetEndNotice(std::function<void(std::int64_t blocks, const std::string& why)> notice) {
    endNotice_ = std::move(notice);
  }
  // Called on the device's thread when the writer has paused (true, with the seconds since its
  // last samples) and when its samples come again (false, with the pause's length). Set before
  // Open.
  void SetPauseNotice(std::function<void(bool paused, double seconds)> notice) {
    pauseNotice_ = std::move(notice);
  }

 private:
  using Clock = CaptureBuffers::Clock;

  void Run();
  // The device's thread, no lock held: reads what the input has until a block is whole or the
  // input ends. False when the device is closing.
  bool FillBlock();
  // Waits, no lock held, for the input to have bytes, its end, or a wake; false on a wake.
  bool WaitForInput();
  void TakeBytes(const unsigned char* bytes, std::size_t count);
  void EndOfInput(const std::string& why);
  // Whether the station is taking blocks, and since when.
  bool Capturing(Clock::time_point& since);
  // Where a pause of the writer began: its last samples, the station's asking for more, or
  // the start of capture, whichever is latest.
  Clock::time_point PauseStart() const;
  void Wake();

  const std::string name_;
  const int rate_;
  const double pace_;
  const bool paceGiven_;
  std::string error_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool stream_ = false;  // paced by its writer, not by us
  int wakeFd_ = -1;      // an eventfd that ends a wait for the input
  bool prepared_ = false;

  // The device's thread only, once open.
  std::unique_ptr<RateConverter> converter_;  // none at 11025 samples/s
  std::vector<std::int16_t> samples_;         // read, not yet delivered
  std::vector<std::int16_t> fresh_;           // the samples of one read
  std::vector<float> converting_;
  std::vector<float> converted_;
  int carry_ = -1;  // a byte of a sample whose other byte has not yet come
  bool inputEnded_ = false;
  std::string endWhy_;
  Clock::time_point lastInput_{};
  Clock::time_point asked_{};
  Clock::time_point pauseCaptureStart_{};
  bool pauseSaid_ = false;

  mutable CaptureBuffers buffers_;
  std::function<void(std::int64_t, const std::string&)> endNotice_;
  std::function<void(bool, double)> pauseNotice_;
  BlockPacer pacer_;
  bool atEnd_ = false;  // under the buffers' lock
  std::thread thread_;
};

// How the station says the end of a raw stream `name` (as the operator gave it: "-" for the
// standard input), after `blocks` blocks: "end of the capture stream '-' after 123 blocks: its
// writer closed it".
std::string RawEndText(const std::string& name, std::int64_t blocks, const std::string& why);
// How the station says a pause of the stream's writer, and its end: "the capture stream '-'
// has sent nothing for 1.5 s: the picture waits for it", "the capture stream '-' goes on
// after 5.2 s".
std::string RawPauseText(const std::string& name, bool paused, double seconds);

}  // namespace tarnwick
