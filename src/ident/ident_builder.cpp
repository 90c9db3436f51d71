// SPDX-License-Identifier: GPL-3.0-or-later
#include "ident/ident_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ident/morse_table.h"

namespace tarnwick {

namespace {

// The timing of the ident, in single precision as it has always been computed: the dit and
// the gap after each element, the dah and the gap after each character, the word space.
constexpr float kDitSeconds = 0.067f;
constexpr float kDahSeconds = 0.2f;
constexpr float kSpaceSeconds = 0.4f;
constexpr float kRate = 11025.0f;
constexpr float kToneHz = 1000.0f;
constexpr float kTwoPi = 6.283185f;
constexpr float kPeak = 30000.0f;

constexpr int kDitTicks = 1;
constexpr int kDahTicks = 3;
constexpr int kElementGapTicks = 1;
constexpr int kCharacterGapTicks = 3;
constexpr int kSpaceTicks = 6;

// A duration in samples: the product is held in single precision, then cut toward zero, so a
// dit is 738 samples (738.675), not 739.
std::int32_t SamplesOf(float seconds) {
  const float product = seconds * kRate;
  return static_cast<std::int32_t>(product);
}

const std::int32_t kDitSamples = SamplesOf(kDitSeconds);      // 738
const std::int32_t kDahSamples = SamplesOf(kDahSeconds);      // 2205
const std::int32_t kSpaceSamples = SamplesOf(kSpaceSeconds);  // 4410

bool IsDah(const MorseEntry& e, int k) {
  return ((e.pattern >> (e.count - k)) & 1u) != 0;
}

// What one character of the text takes in each form, its gaps included.
struct CharacterSize {
  std::int32_t samples = 0;
  std::int32_t ticks = 0;
};

CharacterSize SizeOf(unsigned char c) {
  if (c == ' ') return {kSpaceSamples, kSpaceTicks};
  const MorseEntry e = MorseOf(c);
  CharacterSize size{kDahSamples, kCharacterGapTicks};
  for (int k = 1; k <= e.count; ++k) {
    const bool dah = IsDah(e, k);
    size.samples += (dah ? kDahSamples : kDitSamples) + kDitSamples;
    size.ticks += (dah ? kDahTicks : kDitTicks) + kElementGapTicks;
  }
  return size;
}

// Writes one tone element of `n` samples and duration `seconds` at `p`. Every element starts
// at the same phase and is shaped by the edge ramp at both ends; its last sample is 0.
void WriteTone(StationState& s, std::int32_t p, std::int32_t n, float seconds) {
  const float nf = seconds * kRate;  // 738.675 for a dit, 2205 for a dah
  for (std::int32_t j = 1; j <= n; ++j) {
    const float angle = kTwoPi * seconds * kToneHz * static_cast<float>(j) / nf;
    float v = static_cast<float>(std::sin(static_cast<double>(angle)));
    if (j <= 100) v *= s.EdgeRamp[static_cast<std::size_t>(j)];
    if (n - j <= 100) v *= s.EdgeRamp[static_cast<std::size_t>(n - j)];
    s.IdentAudio[static_cast<std::size_t>(p + j - 1)] = static_cast<std::int16_t>(kPeak * v);
  }
}

void AppendTicks(StationState& s, std::int32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    s.IdentKeyTicks[static_cast<std::size_t>(s.IdentTickCount)] = value;
    ++s.IdentTickCount;
  }
}

// One character into the clip from `p`; returns the position after it. Silence only advances
// the position: the clip was cleared before the build.
std::int32_t AppendAudio(StationState& s, std::int32_t p, unsigned char c) {
  if (c == ' ') return p + kSpaceSamples;
  const MorseEntry e = MorseOf(c);
  for (int k = 1; k <= e.count; ++k) {
    const bool dah = IsDah(e, k);
    const std::int32_t n = dah ? kDahSamples : kDitSamples;
    WriteTone(s, p, n, dah ? kDahSeconds : kDitSeconds);
    p += n + kDitSamples;
  }
  return p + kDahSamples;
}

void AppendTimeline(StationState& s, unsigned char c) {
  if (c == ' ') {
    AppendTicks(s, 0, kSpaceTicks);
    return;
  }
  const MorseEntry e = MorseOf(c);
  for (int k = 1; k <= e.count; ++k) {
    AppendTicks(s, 1, IsDah(e, k) ? kDahTicks : kDitTicks);
    AppendTicks(s, 0, kElementGapTicks);
  }
  AppendTicks(s, 0, kCharacterGapTicks);
}

}  // namespace

void FillEdgeRamp(StationState& state) {
  state.EdgeRamp[0] = 0.0f;
  for (int i = 1; i < kEdgeRampLength; ++i) {
    const double ramp = (1.0 - std::cos(i * 6.2831852 * 0.005)) * 0.5;
    state.EdgeRamp[static_cast<std::size_t>(i)] = static_cast<float>(ramp);
  }
}

std::int32_t IdentBlockCountFor(std::int32_t samples) {
  return samples / kBlockLength + 1 < kShortIdentBlocks ? kShortIdentBlocks : kLongIdentBlocks;
}

void BuildIdent(StationState& s) {
  s.IdentTickCount = 0;
  s.IdentAudio.fill(0);
  const std::string text = "DE " + s.Callsign;

  std::int32_t p = 0;
  bool audioFull = false;
  bool timelineFull = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const CharacterSize size = SizeOf(c);
    audioFull = audioFull || p + size.samples > kIdentPlayedSamples;
    timelineFull = timelineFull || s.IdentTickCount + size.ticks > kIdentTickSlots;
    if (!audioFull) p = AppendAudio(s, p, c);
    if (!timelineFull) AppendTimeline(s, c);
    if (audioFull && timelineFull) break;
  }
  s.IdentBlockCount = IdentBlockCountFor(p);
}

}  // namespace tarnwick
