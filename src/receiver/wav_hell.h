// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/pixel_surface.h"

namespace tarnwick {

struct WavHellResult {
  std::optional<PixelSurface> picture;  // present on success
  std::string error;                    // one sentence otherwise
  std::int64_t blocks = 0;              // whole blocks painted
};

// Columns of the Hell picture of `blocks` blocks: one per 14, the last one partly built.
std::int64_t HellColumnsOf(std::int64_t blocks);

// The ten Hell channels of every whole block of `wav` (any recording WavReader reads, heard as
// 16-bit mono at 11025 samples/s, its channels mixed or channel `channel` alone), painted exactly
// as the live display paints them from a freshly started receiver, with the shading sliders at
// `sensitivity` (1..100) and `threshold` (0..100); 280 rows high and HellColumnsOf(blocks) wide
// instead of the window's last 521 columns. The last column, when it is only partly built, shows
// above its newest pixel what the column before it left there, as the live display does.
WavHellResult RenderHellOfWav(const std::filesystem::path& wav, int sensitivity, int threshold,
                              int channel = 0);

// The columns of `page` that `blocks` blocks painted, oldest first: the page must be at least
// blocks / 14 + 1 columns wide, so the oldest column was never scrolled off.
PixelSurface CropHellPicture(const PixelSurface& page, std::int64_t blocks);

}  // namespace tarnwick
