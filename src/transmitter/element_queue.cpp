// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/element_queue.h"

#include "transmitter/hell_font.h"

namespace tarnwick {

namespace {

constexpr int kSpaceElements = 3 * kColumnHeight;

void Append(StationState& state, std::int16_t element) {
  // The bound holds for every caller that appends at QueueCount <= 28; a slot past the end
  // would only be written by a caller that breaks it, and is then dropped.
  if (state.QueueCount < 0 || state.QueueCount >= kQueueSlots) return;
  state.ElementQueue[static_cast<std::size_t>(state.QueueCount)] = element;
  ++state.QueueCount;
}

}  // namespace

void AppendGlyph(StationState& state, unsigned char code) {
  if (code < 32 || code > 126) return;
  if (code == ' ') {
    // No room is kept for the previous element here: on an empty queue the blanks start at
    // slot 0, so one of them stands for the element already sent.
    for (int i = 0; i < kSpaceElements; ++i) Append(state, 0);
    return;
  }
  const TGlyph* glyph = GlyphOf(code);
  if (glyph == nullptr) return;
  // Slot 0 is the element on air last; the character starts after it.
  if (state.QueueCount == 0) state.QueueCount = 1;
  for (int col = 0; col < glyph->ColumnCount; ++col) {
    const std::uint32_t word = glyph->Columns[static_cast<std::size_t>(col)];
    for (int r = 1; r <= state.SpeedFactor; ++r) {
      // A blank column is sent once at every speed; only marked columns are widened.
      if (r >= 2 && word == 0) continue;
      for (std::uint32_t mask : PixelMask) Append(state, (word & mask) != 0 ? 1 : 0);
    }
  }
}

std::int32_t SpeedFactorFor(int selectedItem, std::int32_t current) {
  switch (selectedItem) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    default:
      return current;
  }
}

}  // namespace tarnwick
