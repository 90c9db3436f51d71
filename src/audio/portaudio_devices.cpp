#include "audio/portaudio_devices.h"

#include <portaudio.h>

#include <chrono>

namespace tarnwick {

namespace {

// Samples per callback, about 23 ms: small beside the engines' leads, large enough that the
// card's thread is not woken needlessly often.
constexpr unsigned long kFramesPerCallback = 256;
// How often our service thread moves blocks between the buffers and the rings.
constexpr std::chrono::milliseconds kServicePeriod{5};

// The real-time callbacks: nothing but the engines' lock-free ring operations.
int CaptureCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void* engine) {
  if (input != nullptr) {
    static_cast<CaptureEngine*>(engine)->OnInput(static_cast<const std::int16_t*>(input), frames);
  }
  return paContinue;
}

int PlaybackCallback(const void*, void* output, unsigned long frames,
                     const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* engine) {
  static_cast<PlaybackEngine*>(engine)->OnOutput(static_cast<std::int16_t*>(output), frames);
  return paContinue;
}

// Opens and starts a 16-bit mono stream on `device`; nullptr when the device is missing or
// refuses the rate or the format.
PaStream* StartMonoStream(const PortAudioSession& session, int device, bool input, int sampleRate,
                          PaStreamCallback* callback, void* engine) {
  if (!session.IsOpen() || device < 0) return nullptr;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (info == nullptr) return nullptr;
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  // The high latency: the engines keep their own lead, so safety beats promptness here.
  parameters.suggestedLatency =
      input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
  PaStream* stream = nullptr;
  if (Pa_OpenStream(&stream, input ? &parameters : nullptr, input ? nullptr : &parameters,
                    sampleRate, kFramesPerCallback, paClipOff, callback, engine) != paNoError) {
    return nullptr;
  }
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace

PortAudioCaptureDevice::PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session,
                                               int device)
    : session_(std::move(session)), device_(device) {}

bool PortAudioCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (stream_ != nullptr || session_ == nullptr) return false;
  engine_.SetDone(std::move(done));
  stream_ = StartMonoStream(*session_, device_, true, sampleRate, CaptureCallback, &engine_);
  if (stream_ == nullptr) return false;
  service_.Start([this] { engine_.Service(); }, kServicePeriod);
  return true;
}

void PortAudioCaptureDevice::Close() {
  // The card's thread first, then ours: after this nothing calls back.
  if (stream_ != nullptr) Pa_CloseStream(static_cast<PaStream*>(stream_));
  stream_ = nullptr;
  service_.Stop();
}

PortAudioPlaybackDevice::PortAudioPlaybackDevice(std::shared_ptr<PortAudioSession> session,
                                                 int device)
    : session_(std::move(session)), device_(device) {}

bool PortAudioPlaybackDevice::Open(int sampleRate, BufferDone done) {
  if (stream_ != nullptr || session_ == nullptr) return false;
  engine_.SetDone(std::move(done));
  engine_.Pause();
  stream_ = StartMonoStream(*session_, device_, false, sampleRate, PlaybackCallback, &engine_);
  if (stream_ == nullptr) return false;
  service_.Start([this] { engine_.Service(); }, kServicePeriod);
  return true;
}

void PortAudioPlaybackDevice::Close() {
  if (stream_ != nullptr) Pa_CloseStream(static_cast<PaStream*>(stream_));
  stream_ = nullptr;
  service_.Stop();
}

}  // namespace tarnwick
