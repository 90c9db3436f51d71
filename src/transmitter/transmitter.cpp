// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/transmitter.h"

#include "transmitter/block_synthesis.h"
#include "transmitter/element_queue.h"

namespace tarnwick {

Transmitter::Transmitter(StationState& state, Controls& controls, SoundStreams& streams,
                         PttPort& ptt)
    : state_(state), controls_(controls), streams_(streams), ptt_(ptt) {}

void Transmitter::FillTables() {
  // The Morse ident's own edge table is filled by the ident at start-up.
  FillBlockRamp(state_);
  state_.ElementQueue.fill(0);
  state_.PhaseCounter = 0.0f;
}

void Transmitter::ApplySpeedSelection() {
  state_.SpeedFactor =
      SpeedFactorFor(controls_.SelectedItem(Component::RadioGroup1), state_.SpeedFactor);
}

void Transmitter::StartIdent() {
  if (startIdent_) startIdent_();
}

}  // namespace tarnwick
