#include "audio/wav_file.h"

#include "core/station_state.h"

namespace tarnwick {

WavReader::~WavReader() {
  if (file_ != nullptr) sf_close(file_);
}

bool WavReader::Open(const std::string& path) {
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error_ = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int sub = info.format & SF_FORMAT_SUBMASK;
  if (major != SF_FORMAT_WAV || sub != SF_FORMAT_PCM_16 || info.channels != 1 ||
      info.samplerate != kSampleRate) {
    error_ = path + " is not a 16-bit mono WAV file at 11025 samples/s (it has " +
             std::to_string(info.channels) + " channel(s) at " + std::to_string(info.samplerate) +
             " samples/s" +
             (sub == SF_FORMAT_PCM_16 && major == SF_FORMAT_WAV ? "" : ", not 16-bit PCM WAV") +
             ")";
    sf_close(file_);
    file_ = nullptr;
    return false;
  }
  frames_ = info.frames;
  return true;
}

std::int64_t WavReader::Read(std::int16_t* samples, std::int64_t count) {
  if (file_ == nullptr) return 0;
  return sf_read_short(file_, samples, count);
}

bool WavReader::Rewind() {
  if (file_ == nullptr) return false;
  return sf_seek(file_, 0, SEEK_SET) == 0;
}

WavWriter::~WavWriter() {
  Close();
}

bool WavWriter::Open(const std::string& path) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    error_ = "cannot write " + path + ": " + sf_strerror(nullptr);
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
  if (file_ == nullptr) return false;
  if (sf_write_short(file_, samples, count) != count) {
    failed_ = true;
    error_ = std::string("write failed: ") + sf_strerror(file_);
    return false;
  }
  return true;
}

bool WavWriter::Close() {
  if (file_ == nullptr) return !failed_;
  if (sf_close(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace tarnwick
