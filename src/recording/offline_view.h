// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/pixel_surface.h"

namespace tarnwick {

enum class RecordingPicture { Waterfall, BandHell };

struct OfflineViewResult {
  std::optional<PixelSurface> picture;  // present on success
  std::string error;                    // one sentence otherwise
  std::int64_t records = 0;             // whole records in the file
};

// The picture the recording view shows of the recording `file` after that one picture is
// computed on a freshly started station: the 521 × 280 image, white where the picture does not
// reach, painted by the view's own code. `band` (1..25) is the band of the Hell picture;
// `sensitivity` (1..100) and `threshold` (0..100) are the positions of the shading sliders.
OfflineViewResult RenderRecordingView(const std::filesystem::path& file, RecordingPicture kind,
                                      int band, int sensitivity, int threshold);

}  // namespace tarnwick
