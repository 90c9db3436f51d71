// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/wav_deep_hell.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/wav/wav_file.h"
#include "receiver/deep_hell_display.h"
#include "receiver/live_display.h"
#include "receiver/wav_blocks.h"

namespace tarnwick {

WavHellResult RenderDeepHellOfWav(const std::filesystem::path& wav, int channel) {
  WavHellResult result;
  WavReader reader;
  if (!OpenWholeWav(reader, wav, result.error, channel)) return result;
  const std::int64_t expected = WholeBlocksOf(reader.FrameCount());
  if (expected == 0) {
    result.error = wav.string() + " holds no whole block of 4096 samples, so nothing to paint";
    return result;
  }
  // The picture is painted in place, each block at its own column: no page to move.
  PixelSurface picture(static_cast<int>(HellColumnsOf(expected)), kDeepHellHeight);
  auto view = std::make_unique<DeepView>();  // its arrays are large for the stack
  NoiseFloorContrast contrast(DeepViewContrast());
  constexpr std::int64_t kBlocksPerRead = 16;
  std::vector<std::int16_t> samples(kBlocksPerRead * kBlockLength);
  AudioBlock block{};
  std::int64_t blocks = 0;
  while (blocks < expected) {
    const std::int64_t wanted =
        std::min(kBlocksPerRead, expected - blocks) * std::int64_t{kBlockLength};
    const std::int64_t read = reader.Read(samples.data(), wanted);
    for (std::int64_t first = 0; first + kBlockLength <= read; first += kBlockLength) {
      std::copy_n(samples.begin() + first, kBlockLength, block.begin());
      const DeepLines& lines = view->Analyse(block);
      contrast.Measure(lines);
      const auto column = static_cast<int>(blocks / kHellCellHeight);
      const auto cellRow = static_cast<int>(kHellCellHeight - 1 - blocks % kHellCellHeight);
      PaintDeepCellRow(lines, contrast, column, cellRow, picture);
      ++blocks;
    }
    if (read < wanted) break;
  }
  if (reader.ReadFailed()) {
    result.error = wav.string() + ": " + reader.Error();
    return result;
  }
  if (blocks == 0) {
    result.error = "cannot read the samples of " + wav.string();
    return result;
  }
  result.blocks = blocks;
  if (blocks < expected) {
    // A file that ended early: the picture of what was read.
    PixelSurface shorter(static_cast<int>(HellColumnsOf(blocks)), kDeepHellHeight);
    for (int y = 0; y < shorter.Height(); ++y) {
      for (int x = 0; x < shorter.Width(); ++x) shorter.SetPixel(x, y, picture.Pixel(x, y));
    }
    result.picture.emplace(std::move(shorter));
  } else {
    result.picture.emplace(std::move(picture));
  }
  return result;
}

}  // namespace tarnwick
