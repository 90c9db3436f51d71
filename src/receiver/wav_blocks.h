// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/wav/wav_file.h"
#include "state/station_state.h"

namespace tarnwick {

// Opens a recording for the batch tools, its channels mixed (0) or channel `channel` alone; a
// recording cut short is refused as the station's capture refuses it. False with `error` set
// when the file cannot be used.
inline bool OpenWholeWav(WavReader& reader, const std::filesystem::path& wav, std::string& error,
                         int channel = 0) {
  if (!reader.Open(wav.string(), channel)) {
    error = reader.Error();
    return false;
  }
  return true;
}

// Whole blocks of 4096 samples in a recording of `frames` samples (at 11025 samples/s); a short
// tail is not a block.
inline std::int64_t WholeBlocksOf(std::int64_t frames) {
  return frames / kBlockLength;
}

// Reads the next whole block. False at the end, and for a short tail, which no pass sees.
inline bool ReadWholeBlock(WavReader& reader, AudioBlock& block) {
  return reader.Read(block.data(), kBlockLength) == kBlockLength;
}

}  // namespace tarnwick
