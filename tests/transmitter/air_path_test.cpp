// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/air_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "transmitter/block_synthesis.h"

namespace tarnwick {
namespace {

// A block of the station's own tone at 1000 Hz.
AudioBlock StationTone() {
  AudioBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::int16_t>(
        std::lround(kToneAmplitude * std::sin(2.0 * std::numbers::pi * 1000.0 *
                                              static_cast<double>(i) / kSampleRate)));
  }
  return block;
}

double Db(double amplitude) {
  return 20.0 * std::log10(amplitude);
}

// The tone's peak and the noise's RMS that come out, measured against the clean tone, agree
// with the levels asked for, on the scale the help text gives (0 dB: a full-scale sine).
TEST(AirPath, GivesTheToneAndTheNoiseTheirLevels) {
  const struct {
    double level;
    double noise;
  } cases[] = {{-50.0, -30.0}, {-20.0, -60.0}, {-6.0, -90.0}, {-70.0, -70.0}};
  const AudioBlock clean = StationTone();
  for (const auto& c : cases) {
    AirPath air(c.level, c.noise);
    double cross = 0.0;
    double power = 0.0;
    std::vector<AudioBlock> heard(64, clean);
    for (AudioBlock& block : heard) {
      air.Apply(block);
      for (std::size_t i = 0; i < block.size(); ++i) {
        cross += static_cast<double>(block[i]) * clean[i];
        power += static_cast<double>(clean[i]) * clean[i];
      }
    }
    const double gain = cross / power;
    double residue = 0.0;
    for (const AudioBlock& block : heard) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        const double noise = block[i] - gain * clean[i];
        residue += noise * noise;
      }
    }
    const double noiseRms = std::sqrt(residue / (64.0 * kBlockLength));
    // The tone's measure wanders with the noise: about 0.2 dB when the noise is 20 dB up.
    EXPECT_NEAR(Db(gain * kToneAmplitude / 32767.0), c.level, 0.6) << c.level << "/" << c.noise;
    // Quantisation adds about 0.3 of a step of RMS; far under every level here but -90.
    EXPECT_NEAR(Db(noiseRms * std::numbers::sqrt2 / 32767.0), c.noise, c.noise < -80 ? 1.5 : 0.2)
        << c.level << "/" << c.noise;
  }
}

// The same noise every run, so a weak signal can be compared; another seed another noise.
TEST(AirPath, TheSameSeedGivesTheSameNoise) {
  AudioBlock a{};
  AudioBlock b{};
  AudioBlock c{};
  AirPath first(-50.0, -30.0);
  AirPath second(-50.0, -30.0);
  AirPath other(-50.0, -30.0, kAirNoiseSeed + 1);
  first.Apply(a);
  second.Apply(b);
  other.Apply(c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// A tone at full scale with a little noise goes over the limit: it is clipped there, as a
// sound card clips it, never wrapped round to the other sign.
TEST(AirPath, ClipsAtFullScale) {
  const AudioBlock clean = StationTone();
  AudioBlock block = clean;
  AirPath air(0.0, -40.0);
  air.Apply(block);
  int atLimit = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] == 32767 || block[i] == -32768) ++atLimit;
    if (std::abs(clean[i]) > 25000) {
      EXPECT_EQ(block[i] > 0, clean[i] > 0) << i;
    }
  }
  EXPECT_GT(atLimit, 0);
}

}  // namespace
}  // namespace tarnwick
