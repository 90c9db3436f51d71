// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "state/station_state.h"

namespace tarnwick {

// Peak of the transmit tone: a little below full scale, so the edges never clip.
inline constexpr double kToneAmplitude = 30000.0;
// Blocks of unshaped tone for tuning up, about 18.6 s.
inline constexpr std::int32_t kTuneBlocks = 50;

// One sample of the 1000 Hz tone at weight `w` (0..1): the running counter times the phase
// step, formed in single precision, its sine in double, cut toward zero. The counter then
// advances by one sample.
std::int16_t ToneSample(StationState& state, float w);

// The raised cosine over one block: the first half shapes the rising edge of a run of tone
// elements, the second half the falling edge. Each edge is half a block, about 0.186 s, which
// keeps the keying sidebands well inside the Hell channel.
void FillBlockRamp(StationState& state);

// Builds `KeyedBlock` for the tone element in slot 1, shaped by its neighbours in slots 0 and
// 2. A run of tone elements rises at its start, falls at its end and keeps one phase
// throughout; a lone tone element starts at full amplitude and only falls.
void BuildKeyedBlock(StationState& state);

// Where an output block came from.
enum class BlockSource { Tune, IdentAudio, Queue, Silence };

// What building one block changed beyond its samples, for the window and the key line.
struct BlockOutcome {
  BlockSource source = BlockSource::Silence;
  bool toneElement = false;  // a queue block: the element just sent was a tone
  bool tuneEnded = false;    // the tune's last block was built
  bool identEnded = false;   // the ident's last block was built
};

// Builds the next output block into `out`: the tune tone, else the ident audio, else the next
// queue element, else silence. Advances the tune count, the ident block and the queue.
BlockOutcome BuildNextBlock(StationState& state, AudioBlock& out);

}  // namespace tarnwick
