#pragma once

#include <cstdint>

#include "audio/wav_file.h"
#include "core/station_state.h"

namespace tarnwick {

// Whole blocks of 4096 samples in a WAV file of `frames` samples; a short tail is not a block.
inline std::int64_t WholeBlocksOf(std::int64_t frames) {
  return frames / kBlockLength;
}

// Reads the next whole block. False at the end, and for a short tail, which no pass sees.
inline bool ReadWholeBlock(WavReader& reader, AudioBlock& block) {
  return reader.Read(block.data(), kBlockLength) == kBlockLength;
}

}  // namespace tarnwick
