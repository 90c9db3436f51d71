// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "state/station_state.h"

namespace tarnwick {

// The Hell elements waiting to go on air, one per audio block: 1 a tone pixel, 0 a blank one.
// Slot 0 holds the element the last queue block sent, slot 1 the one the next block sends,
// slot 2 the one after it. `QueueCount` is the slot the next append goes to.

// Appends the elements of one character at the end of the queue: its columns left to right,
// each from the bottom pixel up, every marked column `SpeedFactor` times. A space is 42 blank
// elements at any speed; codes without a glyph add nothing. Called with `QueueCount` at most
// 28, so the widest character at the slowest speed ends at slot 447 of the 512.
void AppendGlyph(StationState& state, unsigned char code);

// How many times each marked column is sent for the selected item of the Speed group: item 0
// ("2 Chars/min") 1, item 1 ("1Char/min") 2, item 2 ("0.5 Char/min") 4. Any other selection
// keeps the factor in use.
std::int32_t SpeedFactorFor(int selectedItem, std::int32_t current);

// The queue position below which the next character is taken from the text: by then the
// character before has at most two columns left to send.
inline constexpr std::int32_t kFetchThreshold = 28;

}  // namespace tarnwick
