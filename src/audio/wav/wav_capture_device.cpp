// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/wav_capture_device.h"

#include <algorithm>

namespace tarnwick {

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
  prepared_ = true;
  return true;
}

bool WavCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (thread_.joinable()) return false;
  if (sampleRate != kSampleRate) {
    error_ = "a recording is heard at 11025 samples/s only";
    return false;
  }
  if (!Prepare()) return false;
  {
    std::lock_guard lock(mutex_);
    done_ = std::move(done);
    closing_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WavCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  if (index < 0 || index >= kStreamBuffers || samples == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < queue_.Size(); ++i) {
      if (queue_.At(i).index == index) return;
    }
    queue_.PushBack(Queued{index, samples});
  }
  wake_.notify_all();
}

void WavCaptureDevice::Start() {
  {
    std::lock_guard lock(mutex_);
    capturing_ = true;
  }
  wake_.notify_all();
}

void WavCaptureDevice::Reset() {
  BufferQueue<Queued> handedBack;
  {
    std::unique_lock lock(mutex_);
    capturing_ = false;
    const std::thread::id self = std::this_thread::get_id();
    wake_.wait(lock, [&] { return delivering_ == std::thread::id() || delivering_ == self; });
    handedBack = queue_;
    queue_.Clear();
  }
  wake_.notify_all();
  // No lock of ours is held here: `done` queues each buffer again.
  for (; !handedBack.Empty(); handedBack.PopFront()) done_(handedBack.Front().index);
}

void WavCaptureDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    capturing_ = false;
    queue_.Clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool WavCaptureDevice::AtEnd() const {
  std::lock_guard lock(mutex_);
  return atEnd_;
}

void WavCaptureDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (!capturing_ || atEnd_ || queue_.Empty()) {
      pacer_.Stop();
      wake_.wait(lock);
      continue;
    }
    const BlockPacer::Clock::time_point due = pacer_.Due(BlockPacer::Clock::now());
    if (BlockPacer::Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    if (reader_.Read(block_.data(), kBlockLength) < kBlockLength) {
      atEnd_ = true;
      if (endNotice_) {
        lock.unlock();
        endNotice_(delivered_);
        lock.lock();
      }
      continue;
    }
    const Queued head = queue_.Front();
    queue_.PopFront();
    std::copy(block_.begin(), block_.end(), head.samples);
    pacer_.Advance();
    ++delivered_;
    delivering_ = std::this_thread::get_id();
    lock.unlock();
    done_(head.index);  // no lock held: `done` queues the buffer again
    lock.lock();
    delivering_ = std::thread::id();
    wake_.notify_all();
  }
}

}  // namespace tarnwick
