// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/transmission_render.h"

#include <iostream>
#include <memory>

#include "audio/wav/wav_file.h"
#include "base/clock.h"
#include "base/replacing_file.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "station/batch_devices.h"
#include "station/station.h"
#include "transmitter/element_queue.h"

namespace tarnwick {

int SpeedItemFor(int speedFactor) {
  switch (speedFactor) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return -1;
  }
}

bool RenderTransmission(std::string_view text, int speedFactor, const std::string& folder,
                        const std::function<bool(const AudioBlock&)>& take) {
  const int speedItem = SpeedItemFor(speedFactor);
  if (speedItem < 0) return false;

  MemoryControls controls;
  BatchCapture capture;
  BatchPlayback playback;
  BatchSerialLines serial;
  SystemClock clock;
  MemoryWindowThread window;
  Station station(controls, StationDevices{capture, playback, serial, clock, window}, folder);
  controls.SelectItem(Component::RadioGroup1, speedItem);
  station.FormActivate();
  // A warning the job itself brings reaches the terminal; the start's reminder to run Set Up
  // is for an operator at the window, and a batch job sends without it.
  controls.EchoMessageBoxes(std::cerr, "tarnwick-cli: ");
  controls.InsertText(Component::Memo1, text);
  station.Button4Click();

  const StationState& state = station.State();
  for (;;) {
    // The refill this played buffer brings finds nothing left to send: it builds the one
    // silent block that closes the transmission.
    const bool closing = state.QueueCount == 0 && controls.TextLength(Component::Memo1) == 0 &&
                         !state.TuneActive && !state.IdentAudioActive;
    if (!playback.PlayOne(take)) return false;
    window.RunPending();
    if (closing) break;
  }
  // Two buffers are in the queue: the last element's block, then the closing silent one.
  return playback.PlayOne(take) && playback.PlayOne(take);
}

std::int64_t TransmissionBlockCount(std::string_view text, int speedFactor) {
  if (SpeedItemFor(speedFactor) < 0) return 0;
  auto scratch = std::make_unique<StationState>();
  scratch->SpeedFactor = speedFactor;
  std::size_t next = 0;
  std::int32_t queued = 0;
  // Played: the two silent blocks of Tx ON lead; every block played brings one refill, which
  // takes an element if one is queued and then fetches a character when the queue runs low.
  std::int64_t played = 0;
  for (;;) {
    const bool closing = queued == 0 && next == text.size();
    ++played;
    if (queued != 0) --queued;
    if (queued <= kFetchThreshold && next < text.size()) {
      scratch->QueueCount = queued;
      AppendGlyph(*scratch, static_cast<unsigned char>(text[next++]));
      queued = scratch->QueueCount;
    }
    if (closing) break;
  }
  // The last element's block and the closing silent one are still queued.
  return played + 2;
}

bool NeedsRf64(std::int64_t samples) {
  // The RIFF size counts the whole file but its first 8 bytes: the samples, the 36 bytes of
  // the plain header, and room for the chunks libsndfile may add.
  constexpr std::int64_t kRiffLimit = 0xFFFFFFFFll - 4096;
  return samples > (kRiffLimit - 36) / 2;
}

bool WriteTransmissionWav(std::string_view text, int speedFactor, const std::string& folder,
                          const std::string& path, std::string& error,
                          const RenderProgress& progress, AirPath* air) {
  if (SpeedItemFor(speedFactor) < 0) {
    error = "speed must be 1, 2 or 4, not " + std::to_string(speedFactor);
    return false;
  }
  const std::int64_t blocks = TransmissionBlockCount(text, speedFactor);
  ReplacingFile file;
  if (!file.Open(path)) {
    error = file.Error();
    return false;
  }
  // The length is known before the first block, so the header carries it from the start: a
  // pipe's reader gets a whole file, never one whose sizes were left for later.
  WavWriter writer;
  const std::int64_t samples = blocks * kBlockLength;
  bool written =
      writer.OpenDescriptorForLength(file.Descriptor(), path, samples, NeedsRf64(samples));
  if (written) {
    std::int64_t done = 0;
    written = RenderTransmission(text, speedFactor, folder, [&](const AudioBlock& block) {
      if (progress) progress(++done, blocks);
      if (air == nullptr) return writer.Write(block.data(), kBlockLength);
      AudioBlock heard = block;
      air->Apply(heard);
      return writer.Write(heard.data(), kBlockLength);
    });
    // Checks that every sample promised came; the file itself is closed by the commit.
    written = writer.Close() && written;
  }
  if (!written) {
    error = writer.Error().empty() ? "cannot write " + path : writer.Error();
    return false;  // the half-made file goes with the file object
  }
  if (!file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
