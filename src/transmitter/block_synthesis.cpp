// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/block_synthesis.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The value of 2 pi the ramp is computed with; its last digit is short of the true value,
// which leaves the ramp's last entry a hair above zero instead of exactly on it.
constexpr double kTwoPi = 6.2831852;
constexpr int kHalfBlock = kBlockLength / 2;

std::int16_t ToSample(double value) {
  if (std::isnan(value)) return 0;
  value = std::clamp(value, -32768.0, 32767.0);
  return static_cast<std::int16_t>(value);  // toward zero
}

void BuildTuneBlock(StationState& s) {
  for (std::int16_t& sample : s.TuneBlock) sample = ToneSample(s, 1.0f);
}

// A block of the ident clip, or silence for a block the clip does not hold.
void CopyIdentBlock(const StationState& s, AudioBlock& out) {
  const std::int32_t block = s.IdentBlockIndex;
  if (block < 0 || static_cast<std::int64_t>(block + 1) * kBlockLength > kIdentAudioLength) {
    out.fill(0);
    return;
  }
  const auto first = s.IdentAudio.begin() + static_cast<std::ptrdiff_t>(block) * kBlockLength;
  std::copy(first, first + kBlockLength, out.begin());
}

void ShiftQueue(StationState& s) {
  // Slot 511 keeps its value: it is never written by an append, so it stays 0.
  std::copy(s.ElementQueue.begin() + 1, s.ElementQueue.end(), s.ElementQueue.begin());
}

}  // namespace

std::int16_t ToneSample(StationState& state, float w) {
  const float phase = state.PhaseCounter * state.PhaseIncrement;
  const double value = kToneAmplitude * std::sin(static_cast<double>(phase)) * w;
  state.PhaseCounter += 1.0f;
  return ToSample(value);
}

void FillBlockRamp(StationState& state) {
  for (int j = 0; j < kBlockLength; ++j) {
    const double ramp = (1.0 - std::cos((j + 1) * kTwoPi / kBlockLength)) / 2.0;
    state.BlockRamp[static_cast<std::size_t>(j)] = static_cast<float>(ramp);
  }
}

void BuildKeyedBlock(StationState& s) {
  const std::int16_t previous = s.ElementQueue[0];
  const std::int16_t next = s.ElementQueue[2];
  AudioBlock& block = s.KeyedBlock;
  // The rules run in this order, each over the samples it names. A lone tone element meets
  // both the rising and the falling rule; the falling rule rewrites the whole block, so the
  // element goes out at full amplitude from its first sample, with the phase run on by one
  // block from the rising rule's start.
  if (previous == 0) {
    s.PhaseCounter = 0.0f;
    for (int n = 0; n < kHalfBlock; ++n) block[n] = ToneSample(s, s.BlockRamp[n]);
    for (int n = kHalfBlock; n < kBlockLength; ++n) block[n] = ToneSample(s, 1.0f);
  }
  if (next == 0) {
    for (int n = 0; n < kHalfBlock; ++n) block[n] = ToneSample(s, 1.0f);
    for (int n = kHalfBlock; n < kBlockLength; ++n) block[n] = ToneSample(s, s.BlockRamp[n]);
  }
  if (previous == 1 && next == 1) {
    for (int n = 0; n < kBlockLength; ++n) block[n] = ToneSample(s, 1.0f);
  }
}

BlockOutcome BuildNextBlock(StationState& s, AudioBlock& out) {
  BlockOutcome outcome;
  if (s.TuneActive) {
    outcome.source = BlockSource::Tune;
    BuildTuneBlock(s);
    out = s.TuneBlock;
    ++s.TuneBlockCount;
    if (s.TuneBlockCount == kTuneBlocks) {
      s.TuneActive = false;
      outcome.tuneEnded = true;
    }
    return outcome;
  }
  if (s.IdentAudioActive) {
    outcome.source = BlockSource::IdentAudio;
    CopyIdentBlock(s, out);
    ++s.IdentBlockIndex;
    if (s.IdentBlockIndex > s.IdentLastBlock) {
      s.IdentAudioActive = false;
      outcome.identEnded = true;
    }
    return outcome;
  }
  if (s.QueueCount != 0) {
    outcome.source = BlockSource::Queue;
    outcome.toneElement = s.ElementQueue[1] == 1;
    if (outcome.toneElement) {
      BuildKeyedBlock(s);
      out = s.KeyedBlock;
    } else {
      out = s.SilentBlock;
    }
    ShiftQueue(s);
    --s.QueueCount;
    return outcome;
  }
  outcome.source = BlockSource::Silence;
  out = s.SilentBlock;
  return outcome;
}

}  // namespace tarnwick
