// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/wav_playback_device.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tarnwick {

WavPlaybackDevice::WavPlaybackDevice(std::string path, double pace)
    : path_(std::move(path)), pace_(pace), pacer_(pace) {}

bool WavPlaybackDevice::Prepare() {
  if (prepared_) return true;
  if (!IsValidPace(pace_)) {
    error_ = PaceError(pace_);
    return false;
  }
  // The file is only made, or an old one replaced, by the first block played: a station that
  // never transmits leaves it as it was. What can be checked now is checked now, so that an
  // unwritable file still stops the station before it starts.
  const std::filesystem::path path(path_);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = "cannot write " + path_ + ": " + std::strerror(EISDIR);
    return false;
  }
  const bool exists = std::filesystem::exists(path, ec);
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (::access(exists ? path.c_str() : folder.c_str(), exists ? W_OK : W_OK | X_OK) != 0) {
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  prepared_ = true;
  return true;
}

bool WavPlaybackDevice::OpenFileOnce() {
  if (fileOpen_ || fileFailed_) return fileOpen_;
  fileOpen_ = writer_.Open(path_) && writer_.KeepHeaderCurrent();
  fileFailed_ = !fileOpen_;
  return fileOpen_;
}

bool WavPlaybackDevice::Open(int sampleRate, BufferDone done) {
  if (thread_.joinable()) return false;
  // A file that could not be written is not written again in this run: opened anew it would
  // be made again, and the transmissions it holds lost.
  if (!Failure().empty()) return false;
  if (sampleRate != kSampleRate) {
    error_ = "a WAV file is played at 11025 samples/s only";
    return false;
  }
  if (!Prepare()) return false;
  {
    std::lock_guard lock(mutex_);
    done_ = std::move(done);
    paused_ = true;
    closing_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WavPlaybackDevice::Write(int index, const std::int16_t* samples) {
  if (index < 0 || index >= kStreamBuffers || samples == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    // A queued buffer has not been played yet at all: its content is simply replaced.
    std::copy(samples, samples + kBlockLength, slots_[index].begin());
    bool queued = false;
    for (int i = 0; i < queue_.Size(); ++i) queued = queued || queue_.At(i) == index;
    if (!queued) queue_.PushBack(index);
  }
  wake_.notify_all();
}

void WavPlaybackDevice::Pause() {
  {
    std::lock_guard lock(mutex_);
    paused_ = true;
  }
  wake_.notify_all();
}

void WavPlaybackDevice::Restart() {
  {
    std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

void WavPlaybackDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.Clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (!writer_.Close()) {
    std::lock_guard lock(mutex_);
    if (lost_.empty()) lost_ = "the transmitted audio could not all be written to " + path_;
  }
}

std::string WavPlaybackDevice::LostAudio() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

std::string WavPlaybackDevice::Failure() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

void WavPlaybackDevice::SetFailureNotice(FailureNotice notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

void WavPlaybackDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (paused_ || queue_.Empty()) {
      pacer_.Stop();
      wake_.wait(lock);
      continue;
    }
    const BlockPacer::Clock::time_point due = pacer_.Due(BlockPacer::Clock::now());
    if (BlockPacer::Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    const int index = queue_.Front();
    queue_.PopFront();
    playing_ = slots_[index];
    pacer_.Advance();
    const bool failed = !lost_.empty();
    lock.unlock();
    // After a failed write nothing more goes into the file: what it holds stays whole.
    const bool written = !failed && OpenFileOnce() && writer_.Write(playing_.data(), kBlockLength);
    if (!written && !failed) {
      FailureNotice tell;
      {
        std::lock_guard failure(mutex_);
        lost_ = "the transmitted audio could not all be written to " + path_ + " (" +
                writer_.Error() + ")";
        tell = notice_;
      }
      if (tell) tell();
    }
    done_(index);  // no lock held: the refill it leads to writes the buffer again
    lock.lock();
  }
}

}  // namespace tarnwick
