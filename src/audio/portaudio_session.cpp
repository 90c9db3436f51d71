#include "audio/portaudio_session.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

namespace tarnwick {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// PortAudio on Debian is built with JACK, and libjack prints to the terminal whenever no JACK
// server runs. Its message hooks are reached through the symbols PortAudio has loaded
// anyway, so a PortAudio built without JACK needs nothing of JACK here.
void SilenceJack() {
  using SetMessageHook = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
      reinterpret_cast<SetMessageHook>(symbol)(IgnoreJackMessage);
    }
  }
}

}  // namespace

PortAudioSession::PortAudioSession() {
  snd_lib_error_set_handler(IgnoreAlsaMessage);
  SilenceJack();
  const PaError result = Pa_Initialize();
  open_ = result == paNoError;
  if (!open_) error_ = Pa_GetErrorText(result);
}

void PortAudioSession::StreamDidNotAnswer() {
  leaveAlone_ = true;
  quietUntil_ = (std::chrono::steady_clock::now() + kQuietAfterNoAnswer).time_since_epoch().count();
}

bool PortAudioSession::MayOpenStreams() const {
  return std::chrono::steady_clock::now().time_since_epoch().count() >= quietUntil_.load();
}

PortAudioSession::~PortAudioSession() {
  if (open_ && !leaveAlone_) Pa_Terminate();
  snd_lib_error_set_handler(nullptr);
}

}  // namespace tarnwick
