// SPDX-License-Identifier: GPL-3.0-or-later
// A recording brought into the viewer from elsewhere: loaded as a file, then painted as the
// waterfall and as the Hell picture of a band, as the viewer does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/pixel_surface.h"
#include "fuzz_file.h"
#include "receiver/receiver_settings.h"
#include "recording/recording_load.h"
#include "recording/recording_pictures.h"
#include "state/station_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int band = data[0] % 32 - 2;  // also bands outside 1..25
  tarnwick::fuzz::InputFile file(data + 1, size - 1);
  std::vector<unsigned char> bytes;
  std::string error;
  if (!tarnwick::LoadRecordingFile(file.Path(), bytes, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (bytes.size() > tarnwick::kMaxRecordingBytes) __builtin_trap();
  static auto state = std::make_unique<tarnwick::StationState>();
  static tarnwick::PixelSurface image{521, 280};
  tarnwick::FillGreyLevels(state->GrayPalette);
  tarnwick::PaintWaterfall(*state, bytes, image);
  tarnwick::PaintBandHell(*state, bytes, band, image);
  return 0;
}
