#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "audio/sound_device.h"

namespace tarnwick {

// Where the station's sound comes from and goes to, as the command line chose.
struct SoundOptions {
  std::string captureWav;    // capture from this WAV file instead of the sound card
  std::string playbackWav;   // write the transmitted audio to this WAV file
  double pace = 1.0;         // WAV capture (and playback) at this many times real time
  std::string inputDevice;   // sound card input by name or number; empty for the default
  std::string outputDevice;  // sound card output by name or number; empty for the default
};

struct SoundDevices {
  std::unique_ptr<CaptureDevice> capture;
  std::unique_ptr<PlaybackDevice> playback;
};

// Builds the devices the options name. A device that cannot be had is still returned; its
// Open fails, and the station reports that as it reports any missing sound card.
SoundDevices MakeSoundDevices(const SoundOptions& options);

// Writes the sound card devices that the station can use, one a line.
void ListSoundDevices(std::ostream& out);

}  // namespace tarnwick
