#include "receiver/wav_hell.h"

#include "audio/wav_file.h"
#include "receiver/live_display.h"
#include "receiver/offline_receiver.h"
#include "receiver/wav_blocks.h"

namespace tarnwick {

std::int64_t HellColumnsOf(std::int64_t blocks) {
  return (blocks + kHellCellHeight - 1) / kHellCellHeight;
}

PixelSurface CropHellPicture(const PixelSurface& page, std::int64_t blocks) {
  // The page scrolls once per finished column, so the oldest column stands finished-columns
  // places left of the rightmost one.
  const auto columns = static_cast<int>(HellColumnsOf(blocks));
  const auto oldest = static_cast<int>(page.Width() - 1 - blocks / kHellCellHeight);
  PixelSurface picture(columns, page.Height());
  for (int y = 0; y < page.Height(); ++y) {
    for (int x = 0; x < columns; ++x) picture.SetPixel(x, y, page.Pixel(oldest + x, y));
  }
  return picture;
}

WavHellResult RenderHellOfWav(const std::filesystem::path& wav, int sensitivity, int threshold) {
  WavHellResult result;
  WavReader reader;
  if (!OpenWholeWav(reader, wav, result.error)) return result;
  const std::int64_t expected = WholeBlocksOf(reader.FrameCount());
  if (expected == 0) {
    result.error = wav.string() + " holds no whole block of 4096 samples, so nothing to paint";
    return result;
  }
  const auto pageWidth = static_cast<int>(expected / kHellCellHeight + 1);
  OfflineReceiver receiver(pageWidth, sensitivity, threshold);
  IgnoredAnalysisEvents events;
  AudioBlock block{};
  std::int64_t blocks = 0;
  while (blocks < expected && ReadWholeBlock(reader, block)) {
    receiver.Analyse(block, events);
    ++blocks;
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
  result.picture.emplace(CropHellPicture(receiver.Hell(), blocks));
  return result;
}

}  // namespace tarnwick
