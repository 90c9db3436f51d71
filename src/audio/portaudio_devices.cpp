#include "audio/portaudio_devices.h"

#include <portaudio.h>

#include <atomic>
#include <mutex>

#include "audio/capture_engine.h"
#include "audio/playback_engine.h"
#include "audio/service_thread.h"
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

constexpr const char* kEndedByItself =
    "its stream stopped by itself (the card or its sound server went away)";

// What PortAudio says of an error, in the host's own words where it has them.
std::string ErrorText(PaError error) {
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    if (info != nullptr && info->errorText != nullptr && info->errorText[0] != '\0') {
      return info->errorText;
    }
  }
  return Pa_GetErrorText(error);
}

// What the opening of a 16-bit mono stream needs.
struct StreamSetup {
  std::shared_ptr<PortAudioSession> session;
  int device = -1;
  bool input = true;
  int sampleRate = 0;
  unsigned long framesPerCallback = 0;
  PaStreamCallback* callback = nullptr;
  PaStreamFinishedCallback* finished = nullptr;
};

// Opens and starts a stream on the setup's device; nullptr, with `why`, when the device is
// missing or refuses the rate or the format. On a card worker only.
PaStream* StartMonoStream(const StreamSetup& setup, void* userData, std::string& why) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(setup.device);
  if (info == nullptr) {
    why = "no such device";
    return nullptr;
  }
  PaStreamParameters parameters{};
  parameters.device = setup.device;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  // The high latency: the engines keep their own lead, so safety beats promptness here.
  parameters.suggestedLatency =
      setup.input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
  PaStream* stream = nullptr;
  PaError error = Pa_OpenStream(&stream, setup.input ? &parameters : nullptr,
                                setup.input ? nullptr : &parameters, setup.sampleRate,
                                setup.framesPerCallback, paClipOff, setup.callback, userData);
  if (error != paNoError) {
    why = ErrorText(error);
    return nullptr;
  }
  Pa_SetStreamFinishedCallback(stream, setup.finished);
  error = Pa_StartStream(stream);
  if (error != paNoError) {
    why = ErrorText(error);
    Pa_CloseStream(stream);
    return nullptr;
  }
  return stream;
}

// What both directions keep of one opening of the card.
struct CardLine {
  StreamSetup setup;
  PaStream* stream = nullptr;  // the worker's own
  // The stream ended by itself, unless we were ending it.
  std::atomic<bool> ended{false};
  std::atomic<bool> ending{false};

  // The failure, said once.
  void Fail(const std::string& why) {
    FailureNotice tell;
    {
      std::lock_guard lock(failureMutex);
      if (!failure.empty()) return;
      failure = why;
      tell = notice;
    }
    if (tell) tell();
  }
  std::string Failure() const {
    std::lock_guard lock(failureMutex);
    return failure;
  }
  // Each finished buffer to the station, until the device is closed: once Cut has returned,
  // none is on its way any more.
  void Deliver(int index) {
    std::lock_guard lock(doneMutex);
    if (!cut && done) done(index);
  }
  void Cut() {
    std::lock_guard lock(doneMutex);
    cut = true;
  }

  mutable std::mutex failureMutex;
  std::string failure;
  FailureNotice notice;
  std::mutex doneMutex;
  std::function<void(int)> done;
  bool cut = false;
};

void CloseStream(CardLine& line) {
  line.ending = true;
  if (line.stream != nullptr) Pa_CloseStream(line.stream);
  line.stream = nullptr;
}

}  // namespace

struct PortAudioCaptureDevice::Line : CardLine {
  CaptureEngine engine;
  ServiceThread service;
};

struct PortAudioPlaybackDevice::Line : CardLine {
  PlaybackEngine engine;
  ServiceThread service;
};

namespace {

using CaptureLine = PortAudioCaptureDevice::Line;
using PlaybackLine = PortAudioPlaybackDevice::Line;

// The real-time callbacks: nothing but the engines' lock-free ring operations, and a post of
// the service thread's semaphore when the engine has work for it.
int InputCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                  PaStreamCallbackFlags, void* user) {
  auto* line = static_cast<CaptureLine*>(user);
  if (input != nullptr && line->engine.OnInput(static_cast<const std::int16_t*>(input), frames)) {
    line->service.Wake();
  }
  return paContinue;
}

int OutputCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* user) {
  auto* line = static_cast<PlaybackLine*>(user);
  if (line->engine.OnOutput(static_cast<std::int16_t*>(output), frames)) line->service.Wake();
  return paContinue;
}

// A stream's end, on PortAudio's thread as it goes: told to our service thread, which says so.
template <typename Line>
void StreamFinished(void* user) {
  auto* line = static_cast<Line*>(user);
  if (line->ending.load()) return;
  line->ended = true;
  line->service.Wake();
}

template <typename Line>
void Serve(Line& line) {
  line.engine.Service();
  if (line.ended.load() && !line.ending.load()) line.Fail(kEndedByItself);
}

// On the output's worker: the stream open while the engine plays, closed while it is paused.
void FollowThePause(PlaybackLine& line) {
  if (line.engine.IsPaused()) {
    if (line.stream == nullptr) return;
    // Stopping plays out what the card still holds: the end of a transmission is heard whole.
    line.ending = true;
    Pa_StopStream(line.stream);
    Pa_CloseStream(line.stream);
    line.stream = nullptr;
    return;
  }
  if (line.stream != nullptr || !line.Failure().empty()) return;
  line.ended = false;
  line.ending = false;
  std::string why;
  line.stream = StartMonoStream(line.setup, &line, why);
  if (line.stream == nullptr) line.Fail("its stream could not be started: " + why);
}

// Opens the line's stream on `worker`, waiting at most kCardOpenBound; false when it is refused
// or does not answer (the worker is then stuck and the session left alone at its end).
template <typename Line>
bool OpenOn(CardWorker& worker, const std::shared_ptr<Line>& line, bool keepRunning,
            PortAudioSession& session) {
  auto opened = std::make_shared<std::atomic<bool>>(false);
  const bool answered = worker.Run(
      [line, opened, keepRunning] {
        std::string why;
        line->stream = StartMonoStream(line->setup, line.get(), why);
        if (line->stream != nullptr && !keepRunning) {
          line->ending = true;
          Pa_AbortStream(line->stream);
          Pa_CloseStream(line->stream);
          line->stream = nullptr;
          line->ending = false;
          *opened = true;
          return;
        }
        *opened = line->stream != nullptr;
      },
      kCardOpenBound);
  if (!answered) session.StreamDidNotAnswer();
  return answered && opened->load();
}

// Closes the line's stream on `worker`, waiting at most kCardCloseBound.
template <typename Line>
void CloseOn(CardWorker& worker, std::shared_ptr<Line> line, PortAudioSession& session) {
  line->Cut();
  line->ending = true;
  // Our thread first, which announces the buffers; its rounds never wait on the card.
  line->service.Stop();
  if (!worker.Run([line] { CloseStream(*line); }, kCardCloseBound)) session.StreamDidNotAnswer();
}

}  // namespace

PortAudioCaptureDevice::PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session,
                                               int device)
    : session_(std::move(session)), device_(device) {}

bool PortAudioCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (line_ != nullptr || session_ == nullptr || !session_->IsOpen() || device_ < 0) return false;
  if (!session_->MayOpenStreams()) return false;
  auto line = std::make_shared<Line>();
  line->setup = StreamSetup{session_,
                            device_,
                            true,
                            sampleRate,
                            kInputFramesPerCallback,
                            InputCallback,
                            StreamFinished<Line>};
  line->done = std::move(done);
  line->notice = notice_;
  Line* raw = line.get();
  line->engine.SetDone([raw](int index) { raw->Deliver(index); });
  auto worker = std::make_unique<CardWorker>();
  if (!OpenOn(*worker, line, true, *session_)) return false;
  line->service.Start([raw] { Serve(*raw); });
  line_ = std::move(line);
  worker_ = std::move(worker);
  return true;
}

void PortAudioCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  if (line_ != nullptr) line_->engine.AddBuffer(index, samples);
}

void PortAudioCaptureDevice::Start() {
  if (line_ != nullptr) line_->engine.Start();
}

void PortAudioCaptureDevice::Reset() {
  if (line_ != nullptr) line_->engine.Reset();
}

void PortAudioCaptureDevice::Close() {
  if (line_ == nullptr) return;
  CloseOn(*worker_, std::move(line_), *session_);
  line_ = nullptr;
  worker_.reset();
}

std::string PortAudioCaptureDevice::Failure() const {
  return line_ != nullptr ? line_->Failure() : std::string();
}

PortAudioPlaybackDevice::PortAudioPlaybackDevice(std::shared_ptr<PortAudioSession> session,
                                                 int device)
    : session_(std::move(session)), device_(device) {}

bool PortAudioPlaybackDevice::Open(int sampleRate, BufferDone done) {
  if (line_ != nullptr || session_ == nullptr || !session_->IsOpen() || device_ < 0) return false;
  if (!session_->MayOpenStreams()) return false;
  auto line = std::make_shared<Line>();
  line->setup = StreamSetup{session_,
                            device_,
                            false,
                            sampleRate,
                            kOutputFramesPerCallback,
                            OutputCallback,
                            StreamFinished<Line>};
  line->done = std::move(done);
  line->notice = notice_;
  Line* raw = line.get();
  line->engine.SetDone([raw](int index) { raw->Deliver(index); });
  line->engine.Pause();
  auto worker = std::make_unique<CardWorker>();
  if (!OpenOn(*worker, line, false, *session_)) return false;
  line->service.Start([raw] { Serve(*raw); });
  line_ = std::move(line);
  worker_ = std::move(worker);
  return true;
}

void PortAudioPlaybackDevice::Write(int index, const std::int16_t* samples) {
  if (line_ == nullptr) return;
  line_->engine.Write(index, samples);
  line_->service.Wake();
}

void PortAudioPlaybackDevice::Pause() {
  if (line_ == nullptr) return;
  line_->engine.Pause();
  worker_->Post([line = line_] { FollowThePause(*line); });
}

void PortAudioPlaybackDevice::Restart() {
  if (line_ == nullptr) return;
  line_->engine.Restart();
  line_->service.Wake();
  worker_->Post([line = line_] { FollowThePause(*line); });
}

void PortAudioPlaybackDevice::Close() {
  if (line_ == nullptr) return;
  CloseOn(*worker_, std::move(line_), *session_);
  line_ = nullptr;
  worker_.reset();
}

std::string PortAudioPlaybackDevice::Failure() const {
  return line_ != nullptr ? line_->Failure() : std::string();
}

}  // namespace tarnwick
