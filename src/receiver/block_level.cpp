#include "receiver/block_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "receiver/analysis_pass.h"

namespace tarnwick {

namespace {

double DbOf(double amplitude) {
  return amplitude > 0.0 ? std::max(BlockLevel::kSilentDb, 20.0 * std::log10(amplitude / 32768.0))
                         : BlockLevel::kSilentDb;
}

}  // namespace

BlockLevel BlockLevelOf(const AudioBlock& block) {
  int peak = 0;
  double power = 0.0;
  bool overload = false;
  for (const std::int16_t sample : block) {
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
    power += static_cast<double>(sample) * sample;
    overload = overload || sample > kOverloadHigh || sample < kOverloadLow;
  }
  return BlockLevel{DbOf(peak), DbOf(std::sqrt(power / static_cast<double>(block.size()))),
                    overload};
}

}  // namespace tarnwick
