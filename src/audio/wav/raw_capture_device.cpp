// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/raw_capture_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tarnwick {

namespace {

// A pipe holds 64 KiB unless asked for more, 3 s of samples at 11025 samples/s: a station whose
// window is held up longer would hold up a writer that cannot wait (an SDR drops what it cannot
// write). 1 MiB, the most an ordinary user may ask for, holds 47.6 s (10.9 s at 48000).
constexpr int kPipeBytes = 1 << 20;
// Bytes read at a time: a little under a block of samples at 11025 samples/s.
constexpr std::size_t kReadBytes = 8192;

}  // namespace

RawCaptureDevice::RawCaptureDevice(std::string name, int rate, double pace, bool paceGiven)
    : name_(std::move(name)), rate_(rate), pace_(pace), paceGiven_(paceGiven), pacer_(pace) {}

std::string RawCaptureDevice::Shown() const {
  return name_ == "-" ? std::string("the standard input") : name_;
}

bool RawCaptureDevice::Prepare() {
  if (prepared_) return true;
  if (rate_ < kMinInputRate || rate_ > kMaxInputRate) {
    error_ = "--capture-rate " + std::to_string(rate_) + ": the station takes " +
             std::to_string(kMinInputRate) + " to " + std::to_string(kMaxInputRate) + " samples/s";
    return false;
  }
  struct stat status {};
  if (name_ == "-") {
    if (::isatty(STDIN_FILENO) != 0) {
      error_ =
          "the standard input is a terminal, where nobody types audio: give the station a pipe "
          "(rtl_fm ... | tarnwick --capture-raw -)";
      return false;
    }
    if (::fstat(STDIN_FILENO, &status) != 0) {
      error_ = std::string("cannot read the standard input: ") + std::strerror(errno);
      return false;
    }
    fd_ = STDIN_FILENO;
    ownsFd_ = false;
  } else {
    if (::stat(name_.c_str(), &status) != 0) {
      error_ = "cannot read " + name_ + ": " + std::strerror(errno);
      return false;
    }
    if (S_ISDIR(status.st_mode)) {
      error_ = "cannot read " + name_ + ": it is a folder";
      return false;
    }
    // Not waiting for a FIFO's writer: the wait for samples is the device thread's.
    fd_ = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = "cannot read " + name_ + ": " + std::strerror(errno);
      return false;
    }
    ownsFd_ = true;
  }
  stream_ = !S_ISREG(status.st_mode);
  if (stream_ && paceGiven_) {
    error_ = "--pace has no part in " + Shown() + ": a stream is paced by whoever writes it";
    return false;
  }
  if (!stream_ && !IsValidPace(pace_)) {
    error_ = PaceError(pace_);
    return false;
  }
  if (S_ISFIFO(status.st_mode)) ::fcntl(fd_, F_SETPIPE_SZ, kPipeBytes);
  if (rate_ != kSampleRate) {
    converter_ = std::make_unique<RateConverter>(rate_);
    if (!converter_->Error().empty()) {
      error_ = "cannot read " + Shown() + ": " + converter_->Error();
      return false;
    }
  }
  prepared_ = true;
  return true;
}

bool RawCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (thread_.joinable()) return false;
  if (sampleRate != kSampleRate) {
    error_ = "a raw stream is heard at 11025 samples/s only";
    return false;
  }
  if (!Prepare()) return false;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    error_ = std::string("cannot wait for ") + Shown() + ": " + std::strerror(errno);
    return false;
  }
  buffers_.Open(std::move(done));
  lastInput_ = Clock::now();
  thread_ = std::thread([this] { Run(); });
  return true;
}

void RawCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  buffers_.Add(index, samples);
}

void RawCaptureDevice::Start() {
  buffers_.Start();
  Wake();
}

void RawCaptureDevice::Reset() {
  buffers_.Reset();
}

void RawCaptureDevice::Close() {
  buffers_.Close();
  Wake();
  if (thread_.joinable()) thread_.join();
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
  prepared_ = false;
}

bool RawCaptureDevice::AtEnd() const {
  const CaptureBuffers::Lock lock = buffers_.Hold();
  return atEnd_;
}

void RawCaptureDevice::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
}

bool RawCaptureDevice::Capturing(Clock::time_point& since) {
  const CaptureBuffers::Lock lock = buffers_.Hold();
  since = buffers_.Started();
  return buffers_.Capturing() && !buffers_.Closing();
}

void RawCaptureDevice::Run() {
  bool endSaid = false;
  for (;;) {
    // A whole block first, read with no lock held: a writer may keep the station waiting.
    if (samples_.size() < static_cast<std::size_t>(kBlockLength) && !inputEnded_) {
      if (!FillBlock()) return;
      continue;
    }
    CaptureBuffers::Lock lock = buffers_.Hold();
    if (buffers_.Closing()) return;
    if (samples_.size() < static_cast<std::size_t>(kBlockLength)) {
      // The input has ended and its last whole block is delivered: said once, then nothing
      // more comes.
      if (!endSaid) {
        endSaid = true;
        atEnd_ = true;
        if (endNotice_) {
          const std::int64_t delivered = buffers_.Delivered();
          lock.unlock();
          endNotice_(delivered, endWhy_);
          lock.lock();
        }
      }
      buffers_.WaitForClosing(lock);
      return;
    }
    if (!buffers_.Capturing() || buffers_.Empty()) {
      pacer_.Stop();
      buffers_.Wait(lock);
      continue;
    }
    if (!stream_) {
      const Clock::time_point due = pacer_.Due(Clock::now());
      if (Clock::now() < due) {
        buffers_.WaitUntil(lock, due);
        continue;
      }
      pacer_.Advance();
    }
    buffers_.Deliver(lock, [this](std::int16_t* samples) {
      std::copy_n(samples_.begin(), kBlockLength, samples);
      samples_.erase(samples_.begin(), samples_.begin() + kBlockLength);
    });
  }
}

bool RawCaptureDevice::FillBlock() {
  // A pause is the writer's from its last samples or from when the station asked for more,
  // whichever is later: the time the station took no blocks is not the writer's.
  asked_ = Clock::now();
  unsigned char bytes[kReadBytes];
  while (samples_.size() < static_cast<std::size_t>(kBlockLength) && !inputEnded_) {
    if (!WaitForInput()) return false;
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) {
      EndOfInput(std::string("it could not be read: ") + std::strerror(errno));
      break;
    }
    if (got == 0) {
      EndOfInput(stream_ ? "its writer closed it" : "its end is reached");
      break;
    }
    const Clock::time_point now = Clock::now();
    if (pauseSaid_) {
      pauseSaid_ = false;
      if (pauseNotice_) {
        pauseNotice_(false, std::chrono::duration<double>(now - PauseStart()).count());
      }
    }
    lastInput_ = now;
    TakeBytes(bytes, static_cast<std::size_t>(got));
  }
  return true;
}

RawCaptureDevice::Clock::time_point RawCaptureDevice::PauseStart() const {
  return std::max({lastInput_, asked_, pauseCaptureStart_});
}

bool RawCaptureDevice::WaitForInput() {
  const auto span = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double{kPauseBlocks} * kBlockLength / kSampleRate));
  for (;;) {
    int timeoutMs = -1;
    if (stream_ && !pauseSaid_) {
      Clock::time_point started;
      if (Capturing(started)) {
        pauseCaptureStart_ = started;
        const auto left = PauseStart() + span - Clock::now();
        timeoutMs = static_cast<int>(
            std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
      }
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (fds[1].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
      const CaptureBuffers::Lock lock = buffers_.Hold();
      if (buffers_.Closing()) return false;
    }
    if (ready < 0) {
      EndOfInput(std::string("it could not be waited for: ") + std::strerror(errno));
      return true;  // the read that follows finds the end too
    }
    if (fds[0].revents != 0) return true;
    if (ready == 0 && !pauseSaid_) {
      Clock::time_point started;
      if (Capturing(started) && Clock::now() - PauseStart() >= span) {
        pauseSaid_ = true;
        if (pauseNotice_) {
          pauseNotice_(true, std::chrono::duration<double>(Clock::now() - PauseStart()).count());
        }
      }
    }
  }
}

void RawCaptureDevice::TakeBytes(const unsigned char* bytes, std::size_t count) {
  std::size_t at = 0;
  const auto sample = [](unsigned char low, unsigned char high) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  };
  std::vector<std::int16_t>& fresh = fresh_;
  fresh.clear();
  if (carry_ >= 0 && count > 0) {
    fresh.push_back(sample(static_cast<unsigned char>(carry_), bytes[0]));
    carry_ = -1;
    at = 1;
  }
  for (; at + 1 < count; at += 2) fresh.push_back(sample(bytes[at], bytes[at + 1]));
  if (at < count) carry_ = bytes[at];
  if (!converter_) {
    samples_.insert(samples_.end(), fresh.begin(), fresh.end());
    return;
  }
  converting_.resize(fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) converting_[i] = fresh[i] / 32768.0f;
  converted_.clear();
  converter_->Feed(converting_.data(), converting_.size(), converted_);
  for (float v : converted_) samples_.push_back(SampleOfFloat(v));
}

void RawCaptureDevice::EndOfInput(const std::string& why) {
  if (inputEnded_) return;
  inputEnded_ = true;
  endWhy_ = why;
  if (converter_) {
    converted_.clear();
    converter_->Finish(converted_);
    for (float v : converted_) samples_.push_back(SampleOfFloat(v));
  }
}

std::string RawEndText(const std::string& name, std::int64_t blocks, const std::string& why) {
  return "end of the capture stream '" + name + "' after " + std::to_string(blocks) +
         " blocks: " + why;
}

std::string RawPauseText(const std::string& name, bool paused, double seconds) {
  char length[32];
  std::snprintf(length, sizeof length, "%.1f s", seconds);
  if (paused) {
    return "the capture stream '" + name + "' has sent nothing for " + length +
           ": the picture waits for it";
  }
  return "the capture stream '" + name + "' goes on after " + length;
}

}  // namespace tarnwick
