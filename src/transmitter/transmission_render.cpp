#include "transmitter/transmission_render.h"

#include "audio/wav_file.h"
#include "core/clock.h"
#include "core/memory_controls.h"
#include "core/memory_window_thread.h"
#include "core/replacing_file.h"
#include "core/station.h"
#include "transmitter/batch_devices.h"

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

bool WriteTransmissionWav(std::string_view text, int speedFactor, const std::string& folder,
                          const std::string& path, std::string& error) {
  if (SpeedItemFor(speedFactor) < 0) {
    error = "speed must be 1, 2 or 4, not " + std::to_string(speedFactor);
    return false;
  }
  ReplacingFile file;
  if (!file.Open(path)) {
    error = file.Error();
    return false;
  }
  WavWriter writer;
  bool written = writer.OpenDescriptor(file.Descriptor(), path);
  if (written) {
    written = RenderTransmission(text, speedFactor, folder, [&writer](const AudioBlock& block) {
      return writer.Write(block.data(), kBlockLength);
    });
    // Completes the header; the file itself is closed by the commit.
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
