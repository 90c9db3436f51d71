// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "state/station_state.h"

namespace tarnwick {

// The two length classes of the ident clip: an audio ident plays the class + 1 blocks, 15
// (5.57 s) or 29 (10.77 s).
inline constexpr std::int32_t kShortIdentBlocks = 14;
inline constexpr std::int32_t kLongIdentBlocks = 28;
// The most of the clip that is ever played: 29 blocks of 4096 samples.
inline constexpr std::int32_t kIdentPlayedSamples = (kLongIdentBlocks + 1) * kBlockLength;

// The raised-cosine edge of every Morse element, 100 samples (9.07 ms) long, so the keying
// clicks stay out of the neighbours' passband. Entry 0 is 0: the last sample of an element is
// silent. Filled once at start-up, before the first build.
void FillEdgeRamp(StationState& state);

// The Morse identification "DE " and the callsign, built ahead of time in its two forms: the
// audio clip `IdentAudio` (1000 Hz, 11025 samples/s) and the key-line timeline
// `IdentKeyTicks` of 67 ms ticks, with `IdentTickCount` and the clip's length class
// `IdentBlockCount`. Nothing else changes and no device is touched.
//
// A character goes into each form only when it fits there whole: the clip within the 29
// blocks that playback ever plays, the timeline within its 256 ticks. A callsign too long for
// one form stops there at the last whole character instead of being cut off in the middle of
// an element on the air.
void BuildIdent(StationState& state);

// The length class of a clip of `samples` samples: 14 below 13 blocks' worth (53248), else 28.
std::int32_t IdentBlockCountFor(std::int32_t samples);

}  // namespace tarnwick
