// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "state/station_state.h"

namespace tarnwick::testing {

// `count` samples of a steady tone at `hz` (sample rate 11025), starting at sample `first` of
// the same endless tone, so consecutive calls join without a phase step.
inline std::vector<std::int16_t> ToneSamples(double hz, double amplitude, std::int64_t first,
                                             std::int64_t count) {
  std::vector<std::int16_t> samples(static_cast<size_t>(count));
  for (std::int64_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(first + n) / kSampleRate;
    samples[n] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t)));
  }
  return samples;
}

inline AudioBlock ToneBlock(double hz, double amplitude, int blockIndex) {
  const auto samples =
      ToneSamples(hz, amplitude, std::int64_t{blockIndex} * kBlockLength, kBlockLength);
  AudioBlock block{};
  std::copy(samples.begin(), samples.end(), block.begin());
  return block;
}

// Noise with a tone on top: something whose every row matters.
inline std::vector<std::int16_t> NoisyTone(std::int64_t count, unsigned seed) {
  std::vector<std::int16_t> samples = ToneSamples(1003.0, 4000.0, 0, count);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  for (auto& s : samples) s = static_cast<std::int16_t>(s + noise(random));
  return samples;
}

inline AudioBlock BlockAt(const std::vector<std::int16_t>& samples, int blockIndex) {
  AudioBlock block{};
  std::copy_n(samples.begin() + std::int64_t{blockIndex} * kBlockLength, kBlockLength,
              block.begin());
  return block;
}

// A 16-bit PCM WAV of any rate and channel count (interleaved samples), for good and bad input.
inline bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                     int rate = kSampleRate, int channels = 1,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto count = static_cast<sf_count_t>(samples.size());
  const bool ok = sf_write_short(file, samples.data(), count) == count;
  return sf_close(file) == 0 && ok;
}

}  // namespace tarnwick::testing
