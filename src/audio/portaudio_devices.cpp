#include "audio/portaudio_devices.h"

#include <portaudio.h>

#include <cstdio>

#include "core/station_state.h"

namespace tarnwick {

namespace {

// Samples per callback: half a block each way, about 186 ms, so that an idle station's sound
// threads sleep most of the time (with 256 samples the card's two threads woke 86 times a
// second, and a sound server's client threads as often again), while the output engine's lead
// (PlaybackEngine::kLeadSamples) is three callbacks. Whole blocks on the input were tried:
// through a sound server they brought clicks into the received picture.
constexpr unsigned long kInputFramesPerCallback = kBlockLength / 2;
constexpr unsigned long kOutputFramesPerCallback = kBlockLength / 2;
static_assert(PlaybackEngine::kLeadSamples >= kBlockLength + kOutputFramesPerCallback);

// Opens and starts a 16-bit mono stream on `device`; nullptr when the device is missing or
// refuses the rate or the format.
PaStream* StartMonoStream(const PortAudioSession& session, int device, bool input, int sampleRate,
                          unsigned long framesPerCallback, PaStreamCallback* callback,
                          void* userData) {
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
                    sampleRate, framesPerCallback, paClipOff, callback, userData) != paNoError) {
    return nullptr;
  }
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace

// The real-time callbacks: nothing but the engines' lock-free ring operations, and a post of
// the service thread's semaphore when the engine has work for it.
int PortAudioCaptureDevice::CardCallback(const void* input, void*, unsigned long frames,
                                         const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                         void* device) {
  auto* self = static_cast<PortAudioCaptureDevice*>(device);
  if (input != nullptr && self->engine_.OnInput(static_cast<const std::int16_t*>(input), frames)) {
    self->service_.Wake();
  }
  return paContinue;
}

int PortAudioPlaybackDevice::CardCallback(const void*, void* output, unsigned long frames,
                                          const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                          void* device) {
  auto* self = static_cast<PortAudioPlaybackDevice*>(device);
  if (self->engine_.OnOutput(static_cast<std::int16_t*>(output), frames)) self->service_.Wake();
  return paContinue;
}

PortAudioCaptureDevice::PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session,
                                               int device)
    : session_(std::move(session)), device_(device) {}

bool PortAudioCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (stream_ != nullptr || session_ == nullptr) return false;
  engine_.SetDone(std::move(done));
  stream_ = StartMonoStream(*session_, device_, true, sampleRate, kInputFramesPerCallback,
                            CardCallback, this);
  if (stream_ == nullptr) return false;
  service_.Start([this] { engine_.Service(); });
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
  // Started here, so that a card that refuses the stream is known at once; the first service
  // round stops it again until the first transmission.
  stream_ = StartMonoStream(*session_, device_, false, sampleRate, kOutputFramesPerCallback,
                            CardCallback, this);
  if (stream_ == nullptr) return false;
  streamRunning_ = true;
  service_.Start([this] { ServiceRound(); });
  return true;
}

void PortAudioPlaybackDevice::ServiceRound() {
  // Paused, the card would only play silence, and its thread and a sound server's would wake
  // several times a second for the length of the reception. So the stream stops while the
  // engine is paused: stopping plays out what the card still holds, the end of a transmission
  // is heard whole, and then the stream is quiet. A restart starts it again; the engine has
  // kept every queued sample meanwhile, and a transmission opens with two silent blocks.
  auto* stream = static_cast<PaStream*>(stream_);
  if (engine_.IsPaused()) {
    if (streamRunning_) {
      Pa_StopStream(stream);
      streamRunning_ = false;
    }
  } else if (!streamRunning_) {
    const PaError error = Pa_StartStream(stream);
    streamRunning_ = error == paNoError;
    if (!streamRunning_ && !startFailed_) {
      // Nothing else can tell the operator: the transmission goes on with nothing on the air.
      std::fprintf(stderr, "tarnwick: the sound card's output did not start again: %s\n",
                   Pa_GetErrorText(error));
    }
    startFailed_ = !streamRunning_;
  }
  engine_.Service();
}

void PortAudioPlaybackDevice::Close() {
  // Our thread first, which starts and stops the stream, then the stream: after this nothing
  // calls back.
  service_.Stop();
  if (stream_ != nullptr) Pa_CloseStream(static_cast<PaStream*>(stream_));
  stream_ = nullptr;
  streamRunning_ = false;
}

}  // namespace tarnwick
