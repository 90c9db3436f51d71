// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/station_state.h"

namespace tarnwick {

// What the station knows of the radio's tuning, for every frequency it shows, grabs, serves and
// writes beside its pictures: the dial the rig tells, what that dial reads wrong, and how fast
// the sound card's clock runs.
//
// The station measures a tone in bins that take the card at exactly 11025 samples/s: a card
// whose clock runs `clockPpm` parts per million fast takes more samples of each cycle, so the
// tone shows that much low, and its audio frequency is the measured one times (1 + ppm 1e-6).
// At 1000 Hz 100 ppm is 0.1 Hz, what the channels' frequencies are shown to. The radio
// frequency is upper sideband: the dial put right by `dialOffsetHz` (measured against a signal
// of known frequency) plus the audio frequency.
struct Tuning {
  double dialHz = 0.0;        // as the rig tells it; 0 while unknown
  double dialOffsetHz = 0.0;  // what the dial reads low: the true dial is dialHz + this
  double clockPpm = 0.0;      // the sound card's clock, parts per million fast

  bool DialKnown() const { return dialHz > 0.0; }
  // The dial put right.
  double DialHz() const { return dialHz + dialOffsetHz; }
  // The audio frequency of a tone the station measures at `measuredHz`.
  double AudioHz(double measuredHz) const { return measuredHz * (1.0 + clockPpm * 1e-6); }
  // Where the station measures a tone whose audio frequency is `audioHz`.
  double MeasuredHz(double audioHz) const { return audioHz / (1.0 + clockPpm * 1e-6); }
  // The radio frequency of a tone the station measures at `measuredHz`; meaningful while the
  // dial is known.
  double RadioHz(double measuredHz) const { return DialHz() + AudioHz(measuredHz); }
};

// The tuning the state holds.
inline Tuning TuningOf(const StationState& state) {
  return Tuning{state.DialFrequencyHz, state.DialOffsetHz, state.SoundClockPpm};
}

// The bounds of the two settings: an SDR's crystal 100 ppm off at 1 GHz is 100 kHz; a sound
// card further off than 1000 ppm is broken.
inline constexpr double kMaxDialOffsetHz = 1000000.0;
inline constexpr double kMaxClockPpm = 1000.0;

}  // namespace tarnwick
