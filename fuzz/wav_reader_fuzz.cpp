// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV file from anywhere: the receive file of `hell`, the replay of a capture, a file the
// station is asked to decode. The reader must refuse or read it, never more.
#include <cstddef>
#include <cstdint>

#include "audio/wav/wav_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick::fuzz::InputFile file(data, size);
  tarnwick::WavReader reader;
  if (!reader.Open(file.Path())) return 0;
  std::int16_t samples[2000];
  std::int64_t total = 0;
  for (std::int64_t n; (n = reader.Read(samples, 2000)) > 0;) total += n;
  if (total > reader.FrameCount()) __builtin_trap();
  if (reader.Rewind()) reader.Read(samples, 2000);
  return 0;
}
