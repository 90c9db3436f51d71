// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

#include "state/station_state.h"

namespace tarnwick {

// Levels are in dB relative to full scale, where 0 dB is a sine whose peaks reach the 16-bit
// limit (32767): a tone at -40 dB has peaks of 328, and noise at -30 dB has the RMS of a sine
// 30 dB under full scale (733). Their difference is the signal-to-noise ratio over the whole
// audio band (0 to 5512 Hz); one line of the station's spectrum is 2.7 Hz wide, so there the
// tone stands 33 dB higher against the noise than over the whole band.
inline constexpr double kDefaultAirNoiseDb = -30.0;
inline constexpr double kMinAirLevelDb = -120.0;
inline constexpr double kMaxAirLevelDb = 0.0;
// The same noise every time, so that a weak signal can be compared between runs and tests.
inline constexpr std::uint32_t kAirNoiseSeed = 11025;

// What the way through the air does to the station's audio before another station hears it:
// the tone made weak and white noise added, as it comes out of a receiver.
class AirPath {
 public:
  // The tone is brought to `levelDb` (from the station's own level of about -0.8 dB), and
  // Gaussian white noise of `noiseDb` is added; samples are clipped at full scale as a sound
  // card clips them.
  AirPath(double levelDb, double noiseDb, std::uint32_t seed = kAirNoiseSeed);

  // `block` as it arrives at the far end.
  void Apply(AudioBlock& block);

 private:
  // One Gaussian sample of unit variance.
  double Gaussian();

  double gain_;
  double noiseRms_;
  std::mt19937 random_;
  bool haveSpare_ = false;
  double spare_ = 0.0;
};

}  // namespace tarnwick
