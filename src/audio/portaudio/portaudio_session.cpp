// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/portaudio/portaudio_session.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/card_worker.h"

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

// What a start of PortAudio found, for the worker to tell the session, however late.
struct PortAudioSession::StartResult {
  PaError error = paNoError;
  bool skipped = false;  // the list was in use, or a stream open: nothing was done
  std::atomic<bool> done{false};
};

PortAudioSession::PortAudioSession()
    : PortAudioSession([] { return LookAtSoundDevices("/dev/snd", SoundServerSockets()); }) {}

PortAudioSession::PortAudioSession(DevicesLook look)
    : look_(std::move(look)), worker_(std::make_unique<CardWorker>()) {
  snd_lib_error_set_handler(IgnoreAlsaMessage);
  SilenceJack();
  lastLook_ = look_();
  lastLookTime_ = std::chrono::steady_clock::now();
  Start(false);
}

bool PortAudioSession::Start(bool again) {
  auto result = std::make_shared<StartResult>();
  std::shared_ptr<std::shared_timed_mutex> list = list_;
  std::atomic<int>& openStreams = openStreams_;
  const bool wasOpen = open_.load();
  const bool answered = worker_->Run(
      [result, list, &openStreams, again, wasOpen] {
        std::unique_lock lock(*list, std::try_to_lock);
        if (!lock.owns_lock() || openStreams.load() > 0) {
          result->skipped = true;
          return;
        }
        if (again && wasOpen) Pa_Terminate();
        // ALSA's messages are silenced once more: a new start loads its plug-ins anew.
        snd_lib_error_set_handler(IgnoreAlsaMessage);
        result->error = Pa_Initialize();
        result->done = true;
      },
      kStartBound);
  if (!answered) {
    // Stuck inside PortAudio's look at the devices, with the list held. PortAudio is of no use
    // until that look returns (a frozen server that goes on again); LookAgain then takes up
    // what it found.
    open_ = false;
    lateStart_ = std::move(result);
    error_ = "the sound system did not answer within " +
             std::to_string(kStartBound.count() / 1000) + " s (a sound server that has stopped?)";
    return false;
  }
  return TakeUp(*result);
}

bool PortAudioSession::TakeUp(const StartResult& result) {
  if (result.skipped) return false;
  open_ = result.error == paNoError;
  error_ = open_ ? std::string() : std::string(Pa_GetErrorText(result.error));
  return true;
}

PortAudioSession::ListLock PortAudioSession::HoldList(std::chrono::milliseconds bound) {
  ListLock lock(*list_, std::defer_lock);
  if (!lock.try_lock_for(bound)) return ListLock();
  return lock;
}

PortAudioSession::ListLock PortAudioSession::HoldList() {
  return ListLock(*list_);
}

bool PortAudioSession::LookAgain() {
  if (lateStart_ != nullptr) {
    if (!lateStart_->done.load()) return false;
    // The start that did not answer has returned at last: its worker is free again.
    worker_ = std::make_unique<CardWorker>();
    const bool tookUp = TakeUp(*lateStart_);
    lateStart_.reset();
    lastLook_ = look_();
    lastLookTime_ = std::chrono::steady_clock::now();
    return tookUp && open_.load();
  }
  if (leaveAlone_.load() || worker_->Stuck() || openStreams_.load() > 0) return false;
  std::string look = look_();
  const auto now = std::chrono::steady_clock::now();
  if (look == lastLook_ && now - lastLookTime_ < kLookAgainEvery) return false;
  if (!Start(true)) return false;
  lastLook_ = std::move(look);
  lastLookTime_ = now;
  return true;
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

std::string LookAtSoundDevices(const std::string& devSnd, const std::vector<std::string>& sockets) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(devSnd, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string look;
  for (const std::string& name : names) look += name + '\n';
  // A socket is made anew by each start of its server, a new identity even where a killed
  // server left the old one behind.
  for (const std::string& socket : sockets) {
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0) continue;
    look += socket + ' ' + std::to_string(status.st_ino) + ' ' +
            std::to_string(status.st_ctim.tv_sec) + '.' + std::to_string(status.st_ctim.tv_nsec) +
            '\n';
  }
  return look;
}

std::vector<std::string> SoundServerSockets() {
  std::vector<std::string> sockets;
  if (const char* servers = std::getenv("PULSE_SERVER")) {
    // Addresses apart by spaces, each "unix:/path" or a plain path; a network address has no
    // socket here.
    std::istringstream words(servers);
    for (std::string name; words >> name;) {
      if (name.starts_with("unix:")) name.erase(0, 5);
      if (name.starts_with('/')) sockets.push_back(name);
    }
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    sockets.push_back(std::string(runtime) + "/pulse/native");
    sockets.push_back(std::string(runtime) + "/pipewire-0");
  }
  return sockets;
}

}  // namespace tarnwick
