// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/offline_view.h"

#include <memory>
#include <vector>

#include "receiver/receiver_settings.h"
#include "recording/recording_load.h"
#include "recording/recording_pictures.h"
#include "recording/recording_viewer.h"
#include "state/station_state.h"

namespace tarnwick {

OfflineViewResult RenderRecordingView(const std::filesystem::path& file, RecordingPicture kind,
                                      int band, int sensitivity, int threshold) {
  OfflineViewResult result;
  std::vector<unsigned char> bytes;
  if (!LoadRecordingFile(file, bytes, result.error)) return result;
  result.records = static_cast<std::int64_t>(bytes.size() / kSpectrumRecordBytes);

  // The shading as the sliders set it on a station just started.
  auto state = std::make_unique<StationState>();  // large tables: kept off the stack
  FillGreyLevels(state->GrayPalette);
  state->DisplayGain = GainOfSensitivity(sensitivity);
  state->DisplayThreshold = static_cast<float>(threshold);

  PixelSurface& image =
      result.picture.emplace(RecordingViewer::kImageWidth, RecordingViewer::kImageHeight);
  if (kind == RecordingPicture::Waterfall) {
    PaintWaterfall(*state, bytes, image);
  } else {
    PaintBandHell(*state, bytes, band, image);
  }
  return result;
}

}  // namespace tarnwick
