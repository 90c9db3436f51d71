// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ident_render.h"

#include <iostream>
#include <vector>

#include "audio/wav/wav_file.h"
#include "base/clock.h"
#include "base/replacing_file.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "state/configuration.h"
#include "station/batch_devices.h"
#include "station/station.h"

namespace tarnwick {

namespace {
// Tx ON queues two silent blocks; the refills they bring build the ident's first blocks.
constexpr int kLeadingSilentBlocks = 2;
}  // namespace

bool RenderIdent(std::string_view callsign, const std::function<bool(const AudioBlock&)>& take,
                 std::string* ticks) {
  MemoryControls controls;
  BatchCapture capture;
  BatchPlayback playback;
  BatchSerialLines serial;
  SystemClock clock;
  MemoryWindowThread window;
  Station station(controls, StationDevices{capture, playback, serial, clock, window}, ".");
  station.FormActivate();
  // A warning the job itself brings reaches the terminal; the start's reminder to run Set Up
  // is for an operator at the window, and a batch job sends without it.
  controls.EchoMessageBoxes(std::cerr, "tarnwick-cli: ");
  StationState& s = station.State();
  s.Callsign = callsign;
  s.PttPort = "NONE";
  station.BuildIdent();
  station.Button4Click();
  station.StartIdent();
  if (!s.IdentAudioActive) return false;

  if (ticks != nullptr) {
    ticks->clear();
    for (int t = 0; t < s.IdentTickCount; ++t) *ticks += s.IdentKeyTicks[t] == 1 ? '1' : '0';
  }
  const int identBlocks = s.IdentLastBlock + 1;
  for (int b = 0; b < kLeadingSilentBlocks + identBlocks; ++b) {
    const bool ident = b >= kLeadingSilentBlocks;
    if (!playback.PlayOne([&](const AudioBlock& block) { return !ident || take(block); })) {
      return false;
    }
    window.RunPending();
  }
  return true;
}

bool WriteIdentWav(std::string_view callsign, const std::string& path, std::string* ticks,
                   std::string& error) {
  if (callsign == kPlaceholderCallsign) {
    error = "NOCALL stands for a station not yet set up and sends no ident";
    return false;
  }
  // The ident is built whole before a byte is written, so the header can carry its length
  // from the start, as a pipe's reader needs it.
  std::vector<AudioBlock> blocks;
  const bool rendered = RenderIdent(
      callsign,
      [&blocks](const AudioBlock& block) {
        blocks.push_back(block);
        return true;
      },
      ticks);
  if (!rendered) {
    error = "cannot build the ident of " + std::string(callsign);
    return false;
  }
  ReplacingFile file;
  if (!file.Open(path)) {
    error = file.Error();
    return false;
  }
  WavWriter writer;
  const auto samples = static_cast<std::int64_t>(blocks.size()) * kBlockLength;
  bool written = writer.OpenDescriptorForLength(file.Descriptor(), path, samples, false);
  for (const AudioBlock& block : blocks) {
    if (!written) break;
    written = writer.Write(block.data(), kBlockLength);
  }
  // Checks that every sample promised came; the file itself is closed by the commit.
  written = writer.Close() && written;
  if (!written) {
    error = writer.Error().empty() ? "cannot write " + path : writer.Error();
    return false;
  }
  if (!file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
