// SPDX-License-Identifier: GPL-3.0-or-later
// Text to send, typed, pasted, given to `send` or read by Send File: any bytes, taken as
// UTF-8 into the window's 8-bit form, then played through the station to the end. The
// counted length of the transmission must be the played one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/station_state.h"
#include "station/transmission_render.h"
#include "transmitter/latin1_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Long texts cost time, not new paths.
  if (size > 48) return 0;
  const std::string text =
      tarnwick::Latin1FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (text.size() > size) __builtin_trap();
  const int speed = size > 0 ? 1 << (data[0] % 3) : 1;
  const std::int64_t counted = tarnwick::TransmissionBlockCount(text, speed);
  std::int64_t played = 0;
  const bool ok = tarnwick::RenderTransmission(text, speed, "/nonexistent-fuzz-folder",
                                               [&](const tarnwick::AudioBlock&) {
                                                 ++played;
                                                 return played <= counted + 4;
                                               });
  if (!ok || played != counted) __builtin_trap();
  return 0;
}
