// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/wav/rate_converter.h"

namespace tarnwick {

// A recording of any format libsndfile reads (WAV of 8, 16, 24 or 32 bits or floating-point
// samples, RF64, FLAC, Ogg, AIFF, ...), at any rate from kMinInputRate to kMaxInputRate,
// delivered as the station hears its sound card: 16-bit mono at 11025 samples per second. The
// channels are mixed to one (their mean), or one of them is taken alone; another rate is
// converted by RateConverter. A 16-bit mono file at 11025 samples/s is read as it stands,
// every sample as the file holds it.
class WavReader {
 public:
  WavReader() = default;
  ~WavReader();
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // `channel`: 0 mixes every channel of the file, 1 to the file's count takes that one alone.
  // False, with `Error()` set, when the file is missing, unreadable, of no format libsndfile
  // knows, at a rate out of bounds, has no such channel, or holds fewer samples than its
  // header promises (a recording whose writer stopped short, or a copy that broke off): every
  // user of a recording gets the same verdict.
  bool Open(const std::string& path, int channel = 0);
  // Reads up to `count` samples; returns how many were read (0 at the end).
  std::int64_t Read(std::int16_t* samples, std::int64_t count);
  // Back to the first sample.
  bool Rewind();
  // The samples the station hears of the file, at 11025 samples/s.
  std::int64_t FrameCount() const { return frames_; }
  const std::string& Error() const { return error_; }
  // True once a read failed on the way (not at the end of the samples); Error() says why.
  bool ReadFailed() const { return readFailed_; }
  // What the file holds, in the operator's words: "2 channel(s) at 48000 samples/s,
  // floating-point samples".
  const std::string& Holds() const { return holds_; }
  // True unless the file is of the station's own format and read as it stands.
  bool Converts() const { return converts_; }

 private:
  bool CheckDataLength(const std::string& path, const SF_INFO& info);
  // The converting path: the next samples of the file, mixed and at the station's rate.
  std::int64_t ReadConverted(std::int16_t* samples, std::int64_t count);
  bool FillConverted(std::size_t wanted);

  SNDFILE* file_ = nullptr;
  std::int64_t frames_ = 0;
  std::int64_t delivered_ = 0;
  int channels_ = 1;
  int channel_ = 0;
  bool converts_ = false;
  bool readFailed_ = false;
  bool inputEnded_ = false;
  std::string error_;
  std::string holds_;
  std::unique_ptr<RateConverter> rate_;  // none at the station's own rate
  std::vector<float> interleaved_;       // one read of the file, its channels interleaved
  std::vector<float> mono_;
  std::vector<float> converted_;  // samples at 11025 samples/s not yet delivered
  std::size_t convertedTaken_ = 0;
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
