// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/wav_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "receiver/input_level.h"
#include "receiver/offline_receiver.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_blocks.h"

namespace tarnwick {

namespace {

class OverloadEvents final : public AnalysisEvents {
 public:
  void InputOverload() override { overloaded = true; }
  void AppendRecord() override {}
  bool overloaded = false;
};

}  // namespace

WavLevelResult MeasureWavLevel(const std::filesystem::path& wav, int sensitivity, int channel) {
  WavLevelResult result;
  WavReader reader;
  if (!OpenWholeWav(reader, wav, result.error, channel)) return result;
  OfflineReceiver receiver(1, sensitivity, kStartThreshold);
  std::vector<double> medians;
  SpectrumRowArray scratch{};
  AudioBlock block{};
  int peak = 0;
  while (ReadWholeBlock(reader, block)) {
    OverloadEvents events;
    receiver.Analyse(block, events);
    if (result.blocks > 0) medians.push_back(MedianRow(receiver.State().SpectrumRow, scratch));
    if (events.overloaded) ++result.overloadedBlocks;
    for (std::int16_t s : block) peak = std::max(peak, std::abs(static_cast<int>(s)));
    ++result.blocks;
  }
  if (reader.ReadFailed()) {
    result.error = wav.string() + ": " + reader.Error();
    return result;
  }
  if (medians.empty()) {
    result.error = wav.string() + " holds fewer than two whole blocks of 4096 samples, too " +
                   "little to measure";
    return result;
  }
  const auto middle = medians.begin() + static_cast<std::ptrdiff_t>(medians.size() / 2);
  std::nth_element(medians.begin(), middle, medians.end());
  result.reading = JudgeLevel(NoiseDbfsOfMedianRow(*middle), peak == 0, result.overloadedBlocks > 0,
                              sensitivity);
  result.peakDbfs =
      peak > 0 ? 20.0 * std::log10(peak / 32767.0) : -std::numeric_limits<double>::infinity();
  result.ok = true;
  return result;
}

}  // namespace tarnwick
