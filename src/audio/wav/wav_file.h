#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// A WAV file of the station's own format: 16-bit PCM, mono, 11025 samples per second, as a
// plain WAV or, past 4 GiB, as RF64. Anything else is refused with a sentence that says what
// the file holds instead.
class WavReader {
 public:
  WavReader() = default;
  ~WavReader();
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // False, with `Error()` set, when the file is missing, unreadable or of another format, or
  // holds fewer samples than its header promises (a recording whose writer stopped short, or
  // a copy that broke off): every user of a WAV file gets the same verdict.
  bool Open(const std::string& path);
  // Reads up to `count` samples; returns how many were read (0 at the end).
  std::int64_t Read(std::int16_t* samples, std::int64_t count);
  // Back to the first sample.
  bool Rewind();
  std::int64_t FrameCount() const { return frames_; }
  const std::string& Error() const { return error_; }
  // True once a read failed on the way (not at the end of the samples); Error() says why.
  bool ReadFailed() const { return readFailed_; }

 private:
  bool CheckDataLength(const std::string& path);

  SNDFILE* file_ = nullptr;
  std::int64_t frames_ = 0;
  bool readFailed_ = false;
  std::string error_;
};

// Writes a WAV file of the station's format. The header is completed on Close (or when the
// writer goes away), so a file cut short by a crash still holds whole samples.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path);
  // Writes a file of exactly `frames` samples into a file already open for writing (such as a
  // ReplacingFile's), which stays open: its owner closes it. The sizes stand in the header from
  // the first byte on, as a reader at the other end of a pipe or FIFO needs them, who gets each
  // byte once and never sees a header completed afterwards. `name` is the file's name in error
  // sentences. `rf64` writes the RF64 form, whose 64-bit sizes hold audio past the 4 GiB of a
  // plain WAV. Close fails when another number of samples was written.
  bool OpenDescriptorForLength(int fd, const std::string& name, std::int64_t frames, bool rf64);
  // From now on the header is rewritten after every Write, so that the file is whole at any
  // moment: for a file that grows while others read it, or a program that may be killed.
  bool KeepHeaderCurrent();
  bool Write(const std::int16_t* samples, std::int64_t count);
  // True when every sample reached the file.
  bool Close();
  const std::string& Error() const { return error_; }

 private:
  bool Opened(SNDFILE* file, const std::string& name);
  bool WriteBytes(const unsigned char* bytes, std::size_t size);

  SNDFILE* file_ = nullptr;
  // Writing with the length known in advance: the samples go straight into the descriptor.
  int fd_ = -1;
  std::int64_t promised_ = 0;
  std::int64_t written_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace tarnwick
