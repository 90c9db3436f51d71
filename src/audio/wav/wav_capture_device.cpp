// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/wav_capture_device.h"

#include <algorithm>

namespace tarnwick {

// Feeds a recording to the station block by block, as a sound card would. Open checks the rate,
// prepares the file and starts a thread in Run, which sleeps until capture is on, a buffer is
// queued and the next block is due, then reads one block and delivers it. The buffers' lock guards
// the state that thread shares with callers.
WavCaptureDevice::WavCaptureDevice(std::string path, double pace, int channel)
    : path_(std::move(path)), pace_(pace), channel_(channel), pacer_(pace) {}

bool WavCaptureDevice::Prepare() {
  if (prepared_) return true;
  if (!IsValidPace(pace_)) {
    error_ = PaceError(pace_);
    return false;
  }
  if (!reader_.Open(path_, channel_)) {
    error_ = reader_.Error();
    return false;
  }
  // Set on success only: a later Open keeps the file already open, while a failed Prepare can be
  // tried again.
  prepared_ = true;
  return true;
}

bool WavCaptureDevice::Open(int sampleRate, BufferDone done) {
  // Assigning to a std::thread that is still joinable would end the program.
  if (thread_.joinable()) return false;
  if (sampleRate != kSampleRate) {
    error_ = "a recording is heard at 11025 samples/s only";
    return false;
  }
  if (!Prepare()) return false;
  buffers_.Open(std::move(done));
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WavCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  buffers_.Add(index, samples);
}

void WavCaptureDevice::Start() {
  buffers_.Start();
}

void WavCaptureDevice::Reset() {
  buffers_.Reset();
}

void WavCaptureDevice::Close() {
  // Must come before the join: Run returns only once Closing() is true.
  buffers_.Close();
  if (thread_.joinable()) thread_.join();
}

bool WavCaptureDevice::AtEnd() const {
  const CaptureBuffers::Lock lock = buffers_.Hold();
  return atEnd_;
}

void WavCaptureDevice::Run() {
  CaptureBuffers::Lock lock = buffers_.Hold();
  while (!buffers_.Closing()) {
    if (!buffers_.Capturing() || atEnd_ || buffers_.Empty()) {
      pacer_.Stop();
      buffers_.Wait(lock);
      // A wake-up may have any cause, so every condition is tested again.
      continue;
    }
    const BlockPacer::Clock::time_point due = pacer_.Due(BlockPacer::Clock::now());
    if (BlockPacer::Clock::now() < due) {
      buffers_.WaitUntil(lock, due);
      continue;
    }
    // A short read, at the end or on a read error, ends capture; its samples stay in block_,
    // undelivered.
    if (reader_.Read(block_.data(), kBlockLength) < kBlockLength) {
      atEnd_ = true;
      if (endNotice_) {
        const std::int64_t delivered = buffers_.Delivered();
        // Released so that the notice can call AtEnd(), which takes the same lock. atEnd_ is
        // already set, so the notice comes once.
        lock.unlock();
        endNotice_(delivered);
        lock.lock();
      }
      continue;
    }
    pacer_.Advance();
    buffers_.Deliver(
        lock, [this](std::int16_t* samples) { std::copy(block_.begin(), block_.end(), samples); });
  }
}

}  // namespace tarnwick
