// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/wav_hell.h"

#include <algorithm>
#include <vector>

#include "audio/wav/wav_file.h"
#include "receiver/live_display.h"
#include "receiver/offline_receiver.h"
#include "receiver/wav_blocks.h"

namespace tarnwick {

namespace {

// The Hell picture of a file, built column by column. The live display paints its newest
// column at the right edge of the page and moves the whole page one pixel left after every
// 14 blocks; over a long file those moves cost more than the analysis (the page of a 12-hour
// file is 8306 columns wide). Here the page is one column wide: the very same painting builds
// each column in it, and a finished column is copied once to its final place. A page of one
// column also keeps, as the live page's right edge does, the finished column's pixels where the
// next column has not yet painted, so a partly built last column shows what it shows live.
class HellColumns {
 public:
  HellColumns(int sensitivity, int threshold) : receiver_(1, sensitivity, threshold) {}

  void Analyse(const AudioBlock& block) {
    receiver_.Analyse(block, events_);
    ++blocks_;
    if (blocks_ % kHellCellHeight == 0) KeepColumn();
  }

  std::int64_t Blocks() const { return blocks_; }

  // The finished columns, oldest first, and the one still being built.
  PixelSurface Picture() {
    if (blocks_ % kHellCellHeight != 0) KeepColumn();
    const auto width = static_cast<int>(HellColumnsOf(blocks_));
    const int height = receiver_.Hell().Height();
    PixelSurface picture(width, height);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t* column = columns_.data() + static_cast<size_t>(x) * height;
      for (int y = 0; y < height; ++y) picture.SetPixel(x, y, PixelSurface::Unpack(column[y]));
    }
    return picture;
  }

 private:
  void KeepColumn() {
    const PixelSurface& page = receiver_.Hell();
    for (int y = 0; y < page.Height(); ++y) columns_.push_back(page.Data()[y]);
  }

  OfflineReceiver receiver_;
  IgnoredAnalysisEvents events_;
  std::vector<std::uint32_t> columns_;  // finished columns, one after the other
  std::int64_t blocks_ = 0;
};

}  // namespace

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

WavHellResult RenderHellOfWav(const std::filesystem::path& wav, int sensitivity, int threshold,
                              int channel) {
  WavHellResult result;
  WavReader reader;
  if (!OpenWholeWav(reader, wav, result.error, channel)) return result;
  const std::int64_t expected = WholeBlocksOf(reader.FrameCount());
  if (expected == 0) {
    result.error = wav.string() + " holds no whole block of 4096 samples, so nothing to paint";
    return result;
  }
  HellColumns hell(sensitivity, threshold);
  // Several blocks to a read: on a long file one read of the file per block costs the time of
  // a good part of a pass.
  constexpr std::int64_t kBlocksPerRead = 16;
  std::vector<std::int16_t> samples(kBlocksPerRead * kBlockLength);
  AudioBlock block{};
  while (hell.Blocks() < expected) {
    const std::int64_t wanted =
        std::min(kBlocksPerRead, expected - hell.Blocks()) * std::int64_t{kBlockLength};
    const std::int64_t read = reader.Read(samples.data(), wanted);
    // A short tail is not a block, as for the station's capture.
    for (std::int64_t first = 0; first + kBlockLength <= read; first += kBlockLength) {
      std::copy_n(samples.begin() + first, kBlockLength, block.begin());
      hell.Analyse(block);
    }
    if (read < wanted) break;
  }
  if (reader.ReadFailed()) {
    result.error = wav.string() + ": " + reader.Error();
    return result;
  }
  if (hell.Blocks() == 0) {
    result.error = "cannot read the samples of " + wav.string();
    return result;
  }
  result.blocks = hell.Blocks();
  result.picture.emplace(hell.Picture());
  return result;
}

}  // namespace tarnwick
