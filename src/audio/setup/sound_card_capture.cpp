// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/setup/sound_card_capture.h"

#include <portaudio.h>

#include "audio/portaudio/portaudio_devices.h"
#include "audio/portaudio/sound_card_choice.h"

namespace tarnwick {

SoundCardCaptureDevice::SoundCardCaptureDevice(std::shared_ptr<PortAudioSession> session,
                                               std::string word)
    : session_(std::move(session)), word_(std::move(word)) {}

SoundCardCaptureDevice::Way SoundCardCaptureDevice::LookUp() {
  Way way;
  if (session_ == nullptr || !session_->IsOpen()) return way;
  const auto list = session_->HoldList(kListWait);
  if (!list.owns_lock()) return way;
  const int device = FindSoundDevice(word_, SoundDirection::Input);
  const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
  if (info == nullptr) return way;
  way.found = true;
  const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
  if (api != nullptr && api->type == paALSA) way.server = AlsaRouteToSoundServer(info->name);
  return way;
}

bool SoundCardCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (open_) return false;
  Way way = LookUp();
  if (!way.found && session_ != nullptr && session_->LookAgain()) way = LookUp();
  if (!way.found) return false;
  const bool sameWay = input_ != nullptr && inputServer_.has_value() == way.server.has_value() &&
                       (!way.server || (inputServer_->server == way.server->server &&
                                        inputServer_->source == way.server->source));
  if (!sameWay) {
    if (way.server) {
      input_ = std::make_unique<SoundServerCaptureDevice>(*way.server);
    } else {
      input_ = std::make_unique<PortAudioCaptureDevice>(session_, word_);
    }
    inputServer_ = way.server;
  }
  input_->ChooseCard(word_);
  input_->SetFailureNotice(notice_);
  input_->SetGapNotice(gapNotice_);
  open_ = input_->Open(sampleRate, std::move(done));
  return open_;
}

bool SoundCardCaptureDevice::ChooseCard(const std::string& word) {
  if (word == word_) return false;
  word_ = word;
  return true;
}

void SoundCardCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  if (open_) input_->AddBuffer(index, samples);
}

void SoundCardCaptureDevice::Start() {
  if (open_) input_->Start();
}

void SoundCardCaptureDevice::Reset() {
  if (open_) input_->Reset();
}

void SoundCardCaptureDevice::Close() {
  if (input_ != nullptr) input_->Close();
  open_ = false;
}

std::string SoundCardCaptureDevice::Failure() const {
  return open_ ? input_->Failure() : std::string();
}

}  // namespace tarnwick
