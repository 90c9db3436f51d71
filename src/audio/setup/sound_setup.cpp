// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/setup/sound_setup.h"

#include <portaudio.h>

#include "audio/portaudio/portaudio_devices.h"
#include "audio/portaudio/portaudio_session.h"
#include "audio/portaudio/sound_card_choice.h"
#include "audio/setup/sound_card_capture.h"
#include "audio/wav/raw_capture_device.h"
#include "audio/wav/wav_capture_device.h"
#include "audio/wav/wav_playback_device.h"
#include "base/replacing_file.h"
#include "base/settings_file.h"
#include "base/shown_value.h"

namespace tarnwick {

namespace {

// Checks the sound card device for `word`: a word that names nothing is the operator's mistake,
// but no word at all on a machine without a card is just a station without sound, and a kept
// device that is not there is a card not plugged in, taken up when it comes.
void CheckCardDevice(PortAudioSession& session, const std::string& word, bool kept,
                     SoundDirection direction, const char* option, SoundDevices& devices) {
  int device = -1;
  if (session.IsOpen()) {
    const auto list = session.HoldList(SoundCardCaptureDevice::kListWait);
    if (list.owns_lock()) device = FindSoundDevice(word, direction);
  }
  if (device >= 0 || word.empty()) return;
  const char* what = direction == SoundDirection::Input ? "input" : "output";
  if (kept) {
    devices.notes.push_back(std::string("the sound ") + what + " \"" + ShownValue(word) +
                            "\" kept in " + kSettingsFileName +
                            " is not there (--list-devices shows those that are); the station "
                            "starts without it and takes it up as soon as it comes");
  } else if (devices.error.empty()) {
    devices.error = std::string(option) + " \"" + ShownValue(word) + "\": no sound card " + what +
                    " of that number or name (--list-devices shows them)";
  }
}

}  // namespace

SoundDevices MakeSoundDevices(const SoundOptions& options) {
  SoundDevices devices;
  // The transmitted audio written over the file being received would destroy it.
  if (!options.captureWav.empty() && !options.playbackWav.empty() &&
      NamesSameFile(options.captureWav, options.playbackWav)) {
    devices.error = "--playback-wav " + options.playbackWav + " is the --capture-wav file " +
                    options.captureWav + "; give the transmitted audio a file of its own";
  }
  const bool captureFromFile = !options.captureWav.empty() || !options.captureRaw.empty();
  std::shared_ptr<PortAudioSession> session;
  if (!captureFromFile || options.playbackWav.empty()) {
    session = std::make_shared<PortAudioSession>();
  }

  if (!options.captureRaw.empty()) {
    auto raw = std::make_unique<RawCaptureDevice>(options.captureRaw, options.captureRate,
                                                  options.pace, options.paceGiven);
    if (!raw->Prepare() && devices.error.empty()) devices.error = "--capture-raw: " + raw->Error();
    devices.capture = std::move(raw);
  } else if (!options.captureWav.empty()) {
    auto wav = std::make_unique<WavCaptureDevice>(options.captureWav, options.pace,
                                                  options.captureChannel);
    if (!wav->Prepare() && devices.error.empty()) devices.error = "--capture-wav: " + wav->Error();
    devices.capture = std::move(wav);
  } else {
    CheckCardDevice(*session, options.inputDevice, options.inputKept, SoundDirection::Input,
                    "--input-device", devices);
    devices.capture = std::make_unique<SoundCardCaptureDevice>(session, options.inputDevice);
  }

  if (!options.playbackWav.empty()) {
    auto wav = std::make_unique<WavPlaybackDevice>(options.playbackWav, options.pace);
    if (!wav->Prepare() && devices.error.empty()) {
      devices.error = "--playback-wav: " + wav->Error();
    }
    devices.playback = std::move(wav);
  } else {
    CheckCardDevice(*session, options.outputDevice, options.outputKept, SoundDirection::Output,
                    "--output-device", devices);
    devices.playback = std::make_unique<PortAudioPlaybackDevice>(session, options.outputDevice);
  }
  devices.session = std::move(session);
  return devices;
}

void ListSoundDevices(std::ostream& out) {
  PortAudioSession session;
  if (!session.IsOpen()) {
    out << "the sound system did not start: " << session.Error() << '\n';
    return;
  }
  WriteSoundDeviceList(out);
}

std::vector<std::string> SoundDeviceNames(PortAudioSession* session, SoundDirection direction) {
  if (session == nullptr) return {};
  // A card plugged in since PortAudio last looked is offered too.
  session->LookAgain();
  if (!session->IsOpen()) return {};
  const auto list = session->HoldList(SoundCardCaptureDevice::kListWait);
  if (!list.owns_lock()) return {};
  return SoundDeviceNamesOf(direction);
}

}  // namespace tarnwick
