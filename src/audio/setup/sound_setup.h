// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/portaudio/portaudio_session.h"
#include "audio/portaudio/sound_card_choice.h"
#include "audio/streams/sound_device.h"
#include "state/station_state.h"

namespace tarnwick {

// Where the station's sound comes from and goes to, as the command line chose.
struct SoundOptions {
  // Every member has its default here, so that options are given by name and the rest left:
  // SoundOptions{.inputDevice = "2"}.
  std::string captureWav{};    // capture from this recording instead of the sound card
  std::string playbackWav{};   // write the transmitted audio to this WAV file
  double pace = 1.0;           // WAV capture (and playback) at this many times real time
  std::string inputDevice{};   // sound card input by name or number; empty for the default
  std::string outputDevice{};  // sound card output by name or number; empty for the default
  // The device came from the settings file rather than the command line: one that is not
  // there is a card not plugged in, warned of, not a mistake that stops the start.
  bool inputKept = false;
  bool outputKept = false;
  // The capture recording's channel heard, 1 and up; 0 mixes them all.
  int captureChannel = 0;
  // Capture raw 16-bit little-endian mono samples from this file, FIFO or ("-") the standard
  // input instead of the sound card, at this rate.
  std::string captureRaw{};
  int captureRate = kSampleRate;
  // The pace was given on the command line: a stream paced by its writer refuses it.
  bool paceGiven = false;
};

struct SoundDevices {
  std::unique_ptr<CaptureDevice> capture;
  std::unique_ptr<PlaybackDevice> playback;
  // Empty when the options can be used. Otherwise one line saying what is wrong: one file
  // named for both capture and playback, a capture recording that cannot be read, is cut
  // short, is of a rate out of bounds or lacks the channel asked for, a raw capture stream
  // that cannot be read or is given a pace, a playback WAV
  // file that cannot be written, a pace out of bounds, or a named sound card device that
  // does not exist. The station then refuses to start.
  std::string error;
  // Lines for the operator about kept devices that are not there; the station starts
  // without them.
  std::vector<std::string> notes;
  // The sound system the card devices share, for the names of its devices; none when both are
  // files.
  std::shared_ptr<PortAudioSession> session;
};

// Builds the devices the options name. Always returns both devices. A sound card that is
// missing or cannot be opened is not an error here: its Open fails, and the station reports
// that as it reports any missing sound card. The sound card devices share one PortAudio
// session, which ends with the last of them. The devices must outlive the station's
// SoundStreams, whose end closes them (so declare them before the station).
SoundDevices MakeSoundDevices(const SoundOptions& options);

// Writes the sound card devices that the station can use, one a line: index, name, host
// API, input and output channels, and the defaults.
void ListSoundDevices(std::ostream& out);

// The names of the sound card devices of `session` with channels in `direction`, as the
// operator may name them in the settings file, with a card plugged in since the station started;
// none without a session, or when the sound system does not answer.
std::vector<std::string> SoundDeviceNames(PortAudioSession* session, SoundDirection direction);

}  // namespace tarnwick
