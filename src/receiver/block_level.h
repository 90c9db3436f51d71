#pragma once

#include "state/station_state.h"

namespace tarnwick {

// How loud a block of the receiver's audio is, for the operator setting the input level: the
// largest sample and the mean power, in dB under full scale (0 dB: a sample of 32768), and
// whether a sample went beyond the overload limits, which light the I/P Level lamp.
struct BlockLevel {
  double peakDb = kSilentDb;
  double rmsDb = kSilentDb;
  bool overload = false;

  // Digital silence, and anything quieter.
  static constexpr double kSilentDb = -96.0;
};

BlockLevel BlockLevelOf(const AudioBlock& block);

}  // namespace tarnwick
