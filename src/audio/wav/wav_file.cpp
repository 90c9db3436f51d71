// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/wav_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "state/station_state.h"

namespace tarnwick {

WavReader::~WavReader() {
  if (file_ != nullptr) sf_close(file_);
}

namespace {

// What a file holds, in the operator's words: "2 channel(s) at 44100 samples/s, 24-bit PCM".
std::string FormatOf(const SF_INFO& info) {
  std::string sample;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      sample = "8-bit PCM";
      break;
    case SF_FORMAT_PCM_16:
      sample = "16-bit PCM";
      break;
    case SF_FORMAT_PCM_24:
      sample = "24-bit PCM";
      break;
    case SF_FORMAT_PCM_32:
      sample = "32-bit PCM";
      break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      sample = "floating-point samples";
      break;
    default:
      sample = "compressed samples";
      break;
  }
  return std::to_string(info.channels) + " channel(s) at " + std::to_string(info.samplerate) +
         " samples/s, " + sample;
}

// Why a file could not be opened at all, without the sound library's own wording.
std::string WhyUnreadable(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "there is no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  std::ifstream probe(path, std::ios::binary);
  if (!probe) return std::string("it cannot be opened (") + std::strerror(errno) + ")";
  char head[4] = {};
  probe.read(head, sizeof head);
  if (probe.gcount() == 0) return "it is empty";
  if (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) {
    return "its WAV header is damaged or cut short";
  }
  return "it is not a sound file of a format the station reads (WAV, FLAC, Ogg, AIFF, ...)";
}

// The bytes one frame of a WAV file's samples takes, or 0 where the samples are packed in
// blocks of their own (a compressed WAV), whose length says nothing of a frame count.
int FrameBytesOf(const SF_INFO& info) {
  int bytes = 0;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      bytes = 1;
      break;
    case SF_FORMAT_PCM_16:
      bytes = 2;
      break;
    case SF_FORMAT_PCM_24:
      bytes = 3;
      break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      bytes = 4;
      break;
    case SF_FORMAT_DOUBLE:
      bytes = 8;
      break;
    default:
      return 0;
  }
  return bytes * info.channels;
}

// Frames of a file read at a time on the converting path: 0.1 s at 44100 samples/s.
constexpr sf_count_t kFramesPerRead = 4096;

}  // namespace

bool WavReader::Open(const std::string& path, int channel) {
  // A pipe or a device is refused before it is opened: opening a FIFO waits for a writer that
  // may never come, and a recording is read twice (its header's promise is checked against
  // its length), which a stream cannot give.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    error_ = "cannot read " + path + ": it is not a regular file";
    return false;
  }
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error_ = "cannot read " + path + ": " + WhyUnreadable(path);
    return false;
  }
  holds_ = FormatOf(info);
  const auto refuse = [this](std::string why) {
    error_ = std::move(why);
    sf_close(file_);
    file_ = nullptr;
    return false;
  };
  if (info.samplerate < kMinInputRate || info.samplerate > kMaxInputRate) {
    return refuse(path + " holds " + holds_ + ": the station reads " +
                  std::to_string(kMinInputRate) + " to " + std::to_string(kMaxInputRate) +
                  " samples/s (the Hell channels, 969 to 1022 Hz, need at least " +
                  std::to_string(kMinInputRate) + ")");
  }
  if (info.channels < 1 || channel < 0 || channel > info.channels) {
    return refuse(path + " has no channel " + std::to_string(channel) + ": it holds " + holds_);
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int sub = info.format & SF_FORMAT_SUBMASK;
  // The extensible header is what many recorders write for the same plain samples.
  const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
  converts_ =
      !wav || sub != SF_FORMAT_PCM_16 || info.channels != 1 || info.samplerate != kSampleRate;
  channels_ = info.channels;
  channel_ = channel;
  // What a file of an unknown length (a WAV from a pipe) promises is read to its end.
  const bool lengthKnown = info.frames >= 0 && info.frames < SF_COUNT_MAX / kSampleRate;
  frames_ = info.frames;
  if (info.samplerate != kSampleRate && lengthKnown) {
    // As many as the resampler gives at least: it rounds to the nearest, this down.
    frames_ = info.frames * kSampleRate / info.samplerate;
  }
  // A recording cut short would pass for the whole night: every reader refuses it alike.
  if (wav && !CheckDataLength(path, info)) {
    sf_close(file_);
    file_ = nullptr;
    return false;
  }
  if (info.samplerate != kSampleRate) {
    rate_ = std::make_unique<RateConverter>(info.samplerate);
    if (!rate_->Error().empty()) return refuse("cannot read " + path + ": " + rate_->Error());
  }
  return true;
}

bool WavReader::CheckDataLength(const std::string& path, const SF_INFO& info) {
  // The sample reader quietly stops where the file ends, so a recording cut short would pass
  // for a whole one. The data chunk's own length tells what the writer meant to leave.
  const int frameBytes = FrameBytesOf(info);
  if (frameBytes == 0) return true;
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const auto fileSize = static_cast<std::uint64_t>(std::filesystem::file_size(path, ec));
  char riff[12];
  if (ec || !in.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0) return true;
  std::uint64_t offset = sizeof riff;
  unsigned char header[8];
  while (in.read(reinterpret_cast<char*>(header), sizeof header)) {
    const std::uint32_t size = header[4] | (header[5] << 8) | (header[6] << 16) |
                               (static_cast<std::uint32_t>(header[7]) << 24);
    offset += sizeof header;
    if (std::memcmp(header, "data", 4) == 0) {
      // 0 and 0xFFFFFFFF are what streaming writers leave when they never come back to the
      // header, and 0x7FFFF000 is sox's mark of a length it did not know (audio piped from
      // it): no promise was made, so nothing is missing.
      if (size == 0 || size == 0xFFFFFFFFu || size == 0x7FFFF000u || offset + size <= fileSize) {
        return true;
      }
      const std::uint64_t promised = size / static_cast<std::uint32_t>(frameBytes);
      error_ = path + " is cut short: its header promises " + std::to_string(promised) +
               " samples but the file holds only " + std::to_string(info.frames);
      return false;
    }
    offset += size + (size & 1u);
    in.seekg(static_cast<std::streamoff>(offset));
  }
  return true;
}

std::int64_t WavReader::Read(std::int16_t* samples, std::int64_t count) {
  if (file_ == nullptr) return 0;
  if (converts_) return ReadConverted(samples, count);
  const sf_count_t got = sf_read_short(file_, samples, count);
  if (got < count && sf_error(file_) != SF_ERR_NO_ERROR) {
    readFailed_ = true;
    error_ = "cannot read the samples: the file could not be read to its end";
  }
  return got;
}

bool WavReader::FillConverted(std::size_t wanted) {
  // What was delivered goes before more is made, so the buffer holds one read's worth at most.
  converted_.erase(converted_.begin(),
                   converted_.begin() + static_cast<std::ptrdiff_t>(convertedTaken_));
  convertedTaken_ = 0;
  while (converted_.size() < wanted && !inputEnded_) {
    interleaved_.resize(static_cast<std::size_t>(kFramesPerRead) * channels_);
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), kFramesPerRead);
    if (got < kFramesPerRead && sf_error(file_) != SF_ERR_NO_ERROR) {
      readFailed_ = true;
      error_ = "cannot read the samples: the file could not be read to its end";
    }
    mono_.resize(static_cast<std::size_t>(got));
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = interleaved_.data() + f * channels_;
      if (channel_ > 0) {
        mono_[static_cast<std::size_t>(f)] = frame[channel_ - 1];
      } else {
        float sum = 0.0f;
        for (int c = 0; c < channels_; ++c) sum += frame[c];
        mono_[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels_);
      }
    }
    if (rate_) {
      rate_->Feed(mono_.data(), mono_.size(), converted_);
    } else {
      converted_.insert(converted_.end(), mono_.begin(), mono_.end());
    }
    if (got < kFramesPerRead) {
      inputEnded_ = true;
      if (rate_) rate_->Finish(converted_);
    }
  }
  return !converted_.empty();
}

std::int64_t WavReader::ReadConverted(std::int16_t* samples, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count && delivered_ < frames_) {
    if (convertedTaken_ == converted_.size() &&
        !FillConverted(static_cast<std::size_t>(std::min<std::int64_t>(count - done, 1 << 16)))) {
      break;
    }
    const std::int64_t have = static_cast<std::int64_t>(converted_.size() - convertedTaken_);
    const std::int64_t take = std::min({count - done, have, frames_ - delivered_});
    for (std::int64_t i = 0; i < take; ++i) {
      samples[done + i] = SampleOfFloat(converted_[convertedTaken_ + static_cast<std::size_t>(i)]);
    }
    convertedTaken_ += static_cast<std::size_t>(take);
    done += take;
    delivered_ += take;
  }
  return done;
}

bool WavReader::Rewind() {
  if (file_ == nullptr) return false;
  delivered_ = 0;
  inputEnded_ = false;
  converted_.clear();
  convertedTaken_ = 0;
  if (rate_) rate_->Restart();
  return sf_seek(file_, 0, SEEK_SET) == 0;
}

WavWriter::~WavWriter() {
  Close();
}

namespace {

SF_INFO StationFormat() {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  return info;
}

void PutText(std::vector<unsigned char>& out, const char (&text)[5]) {
  out.insert(out.end(), text, text + 4);
}

void PutLittleEndian(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The header of a file of `frames` samples of the station's format. RF64 keeps its sizes in
// the ds64 chunk and marks the 32-bit fields as not used.
std::vector<unsigned char> HeaderFor(std::int64_t frames, bool rf64) {
  constexpr std::uint64_t kBytesPerSample = 2;
  constexpr std::uint32_t kNotUsed = 0xFFFFFFFFu;
  const std::uint64_t data = static_cast<std::uint64_t>(frames) * kBytesPerSample;
  std::vector<unsigned char> h;
  const std::uint64_t riff = (rf64 ? 72 : 36) + data;  // all that follows the first 8 bytes
  PutText(h, rf64 ? "RF64" : "RIFF");
  PutLittleEndian(h, rf64 ? kNotUsed : riff, 4);
  PutText(h, "WAVE");
  if (rf64) {
    PutText(h, "ds64");
    PutLittleEndian(h, 28, 4);
    PutLittleEndian(h, riff, 8);
    PutLittleEndian(h, data, 8);
    PutLittleEndian(h, static_cast<std::uint64_t>(frames), 8);
    PutLittleEndian(h, 0, 4);  // no table of other chunks' sizes
  }
  PutText(h, "fmt ");
  PutLittleEndian(h, 16, 4);
  PutLittleEndian(h, 1, 2);  // PCM
  PutLittleEndian(h, 1, 2);  // mono
  PutLittleEndian(h, kSampleRate, 4);
  PutLittleEndian(h, kSampleRate * kBytesPerSample, 4);
  PutLittleEndian(h, kBytesPerSample, 2);
  PutLittleEndian(h, 16, 2);
  PutText(h, "data");
  PutLittleEndian(h, rf64 ? kNotUsed : data, 4);
  return h;
}

}  // namespace

bool WavWriter::Open(const std::string& path) {
  SF_INFO info = StationFormat();
  errno = 0;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr && errno != 0) {
    error_ = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return Opened(file, path);
}

bool WavWriter::OpenDescriptorForLength(int fd, const std::string& name, std::int64_t frames,
                                        bool rf64) {
  fd_ = fd;
  promised_ = frames;
  written_ = 0;
  failed_ = false;
  const std::vector<unsigned char> header = HeaderFor(frames, rf64);
  if (!WriteBytes(header.data(), header.size())) {
    error_ = "cannot write " + name + ": the WAV header could not be written (" + error_ + ")";
    return false;
  }
  return true;
}

bool WavWriter::WriteBytes(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd_, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      error_ = std::strerror(errno);
      return false;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool WavWriter::Opened(SNDFILE* file, const std::string& name) {
  file_ = file;
  if (file_ == nullptr) {
    error_ = "cannot write " + name + ": the WAV header could not be written";
    return false;
  }
  failed_ = false;
  return true;
}

bool WavWriter::KeepHeaderCurrent() {
  if (file_ == nullptr) return false;
  return sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE) == SF_TRUE;
}

bool WavWriter::Write(const std::int16_t* samples, std::int64_t count) {
  if (fd_ >= 0) {
    if (failed_) return false;
    if (count > promised_ - written_) {
      failed_ = true;
      error_ = "cannot write the samples: more than the header promised";
      return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * 2);
    for (std::int64_t i = 0; i < count; ++i) {
      PutLittleEndian(bytes, static_cast<std::uint16_t>(samples[i]), 2);
    }
    if (!WriteBytes(bytes.data(), bytes.size())) {
      error_ = "cannot write the samples: " + error_;
      return false;
    }
    written_ += count;
    return true;
  }
  if (file_ == nullptr) return false;
  errno = 0;
  if (sf_write_short(file_, samples, count) != count) {
    failed_ = true;
    error_ = std::string("cannot write the samples: ") +
             (errno != 0 ? std::strerror(errno) : "the file refused them");
    return false;
  }
  return true;
}

bool WavWriter::Close() {
  if (fd_ >= 0) {
    // The descriptor is its owner's to close; a header that promised more than came would
    // leave the reader waiting for samples that never arrive.
    fd_ = -1;
    if (!failed_ && written_ != promised_) {
      failed_ = true;
      error_ = "cannot write the samples: " + std::to_string(written_) + " written where the " +
               "header promised " + std::to_string(promised_);
    }
    return !failed_;
  }
  if (file_ == nullptr) return !failed_;
  if (sf_close(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace tarnwick
