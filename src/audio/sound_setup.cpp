#include "audio/sound_setup.h"

#include <portaudio.h>

#include "audio/portaudio_devices.h"
#include "audio/portaudio_session.h"
#include "audio/sound_card_choice.h"
#include "audio/sound_server_capture.h"
#include "audio/wav_capture_device.h"
#include "audio/wav_playback_device.h"
#include "core/replacing_file.h"
#include "core/settings_file.h"

namespace tarnwick {

namespace {

// The sound card device for `word`; a word that names nothing is the operator's mistake, but
// no word at all on a machine without a card is just a station without sound.
int ChooseCardDevice(const PortAudioSession& session, const std::string& word, bool kept,
                     SoundDirection direction, const char* option, SoundDevices& devices) {
  std::string& error = devices.error;
  const int device = session.IsOpen() ? FindSoundDevice(word, direction) : paNoDevice;
  if (device < 0 && kept) {
    devices.notes.push_back(std::string("the sound ") +
                            (direction == SoundDirection::Input ? "input" : "output") + " \"" +
                            word + "\" kept in " + kSettingsFileName +
                            " is not there (--list-devices shows those that are); the station "
                            "starts without it and takes it up when it is there at a later start");
    return device;
  }
  if (device < 0 && !word.empty() && error.empty()) {
    error = std::string(option) + " \"" + word + "\": no sound card " +
            (direction == SoundDirection::Input ? "input" : "output") +
            " of that number or name (--list-devices shows them)";
  }
  return device;
}

// The input of the device PortAudio calls `device`: the sound server itself, read at the
// station's own pace, when the device is ALSA's way to one; else the device through PortAudio.
std::unique_ptr<CaptureDevice> MakeCardCapture(std::shared_ptr<PortAudioSession> session,
                                               int device) {
  const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
  const PaHostApiInfo* api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
  if (api != nullptr && api->type == paALSA) {
    if (auto route = AlsaRouteToSoundServer(info->name)) {
      return std::make_unique<SoundServerCaptureDevice>(std::move(*route));
    }
  }
  return std::make_unique<PortAudioCaptureDevice>(std::move(session), device);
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
  std::shared_ptr<PortAudioSession> session;
  if (options.captureWav.empty() || options.playbackWav.empty()) {
    session = std::make_shared<PortAudioSession>();
  }

  if (!options.captureWav.empty()) {
    auto wav = std::make_unique<WavCaptureDevice>(options.captureWav, options.pace);
    if (!wav->Prepare() && devices.error.empty()) devices.error = "--capture-wav: " + wav->Error();
    devices.capture = std::move(wav);
  } else {
    const int device = ChooseCardDevice(*session, options.inputDevice, options.inputKept,
                                        SoundDirection::Input, "--input-device", devices);
    devices.capture = MakeCardCapture(session, device);
  }

  if (!options.playbackWav.empty()) {
    auto wav = std::make_unique<WavPlaybackDevice>(options.playbackWav, options.pace);
    if (!wav->Prepare() && devices.error.empty()) {
      devices.error = "--playback-wav: " + wav->Error();
    }
    devices.playback = std::move(wav);
  } else {
    const int device = ChooseCardDevice(*session, options.outputDevice, options.outputKept,
                                        SoundDirection::Output, "--output-device", devices);
    devices.playback = std::make_unique<PortAudioPlaybackDevice>(session, device);
  }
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

std::vector<std::string> SoundDeviceNames(SoundDirection direction) {
  // PortAudio counts its sessions: one opened beside the station's running streams shares
  // theirs and ends with nothing of them.
  PortAudioSession session;
  if (!session.IsOpen()) return {};
  return SoundDeviceNamesOf(direction);
}

}  // namespace tarnwick
