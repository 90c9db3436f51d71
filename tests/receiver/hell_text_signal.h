// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Slow Hell text as a far station sends it, for the tests of the receiver and for the reader
// that measures the displays: the font's elements, keyed into blocks by the transmitter's own
// block synthesis, on a tone of any frequency.

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "state/station_state.h"
#include "transmitter/block_synthesis.h"
#include "transmitter/element_queue.h"

namespace tarnwick::testing {

// The elements of `text` at `speedFactor` (1, 2 or 4), one per block, as the element queue
// takes them from the font: `lead` blank elements, the characters one after the other, `lead`
// blank elements. `starts`, when given, gets the element at which each character begins.
inline std::vector<std::int16_t> HellElements(std::string_view text, int speedFactor, int lead,
                                              std::vector<int>* starts = nullptr) {
  auto state = std::make_unique<StationState>();
  state->SpeedFactor = speedFactor;
  std::vector<std::int16_t> elements(static_cast<std::size_t>(lead), 0);
  for (char c : text) {
    // From slot 1 on, as a character appended behind the one being sent.
    state->QueueCount = 1;
    AppendGlyph(*state, static_cast<unsigned char>(c));
    if (starts != nullptr) starts->push_back(static_cast<int>(elements.size()));
    elements.insert(elements.end(), state->ElementQueue.begin() + 1,
                    state->ElementQueue.begin() + state->QueueCount);
  }
  elements.insert(elements.end(), static_cast<std::size_t>(lead), std::int16_t{0});
  return elements;
}

// The keyed tone of `elements` at `hz` and the station's own amplitude (30000), block by
// block as BuildKeyedBlock shapes it: raised-cosine edges half a block long, one phase through
// a run of tone elements.
class HellTone {
 public:
  HellTone(const std::vector<std::int16_t>& elements, double hz)
      : elements_(elements), state_(std::make_unique<StationState>()) {
    FillBlockRamp(*state_);
    state_->PhaseIncrement = static_cast<float>(2.0 * std::numbers::pi * hz / kSampleRate);
  }

  std::int64_t Blocks() const { return static_cast<std::int64_t>(elements_.size()); }

  // Block `index` (0..Blocks() − 1), in order: the phase runs on from the block before.
  void Block(std::int64_t index, AudioBlock& out) {
    auto element = [this](std::int64_t i) -> std::int16_t {
      return i < 0 || i >= Blocks() ? 0 : elements_[static_cast<std::size_t>(i)];
    };
    if (element(index) == 0) {
      out.fill(0);
      return;
    }
    state_->ElementQueue[0] = element(index - 1);
    state_->ElementQueue[1] = 1;
    state_->ElementQueue[2] = element(index + 1);
    BuildKeyedBlock(*state_);
    out = state_->KeyedBlock;
  }

 private:
  std::vector<std::int16_t> elements_;
  std::unique_ptr<StationState> state_;
};

// The level in dB under full scale (as `tarnwick-cli send --level` counts it) at which the
// tone stands `snr2500Db` over white noise of `noiseDb` (as `--noise` counts it), the signal
// power over the noise in 2500 Hz: the noise of 11025 samples/s spreads over 5512.5 Hz.
inline double LevelForSnr2500(double snr2500Db, double noiseDb) {
  return snr2500Db + noiseDb - 10.0 * std::log10(5512.5 / 2500.0);
}

}  // namespace tarnwick::testing
