// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwick {

// What recording a WAV file came to.
struct WavRecordResult {
  bool ok = false;
  std::string error;         // one sentence when not ok
  std::int64_t blocks = 0;   // whole blocks in the WAV file
  std::int64_t records = 0;  // records written: the blocks, up to a full recording
};

// The spectrum recording a live recording of this audio would leave: every whole block of
// `wav` (any recording WavReader reads, heard as 16-bit mono at 11025 samples/s, its channels
// mixed or channel `channel` alone) in order through the receiver's analysis pass, from a
// freshly started receiver, one 1024-byte record per block, ending by itself after a full
// recording of 7294 records like a live one. The file appears at `out` complete or not at
// all; a file already there is replaced only on success.
WavRecordResult RecordWavFile(const std::filesystem::path& wav, const std::filesystem::path& out,
                              int channel = 0);

}  // namespace tarnwick
