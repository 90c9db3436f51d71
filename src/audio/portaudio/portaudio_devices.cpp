// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/portaudio/portaudio_devices.h"

#include <portaudio.h>

#include <atomic>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

#include "audio/engines/capture_engine.h"
#include "audio/engines/playback_engine.h"
#include "audio/engines/service_thread.h"
#include "audio/portaudio/sound_card_choice.h"
#include "state/station_state.h"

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
  // The operator's word for the device, looked up at each opening: PortAudio's numbers change
  // when it looks at the machine's devices again.
  std::string word;
  bool input = true;
  int sampleRate = 0;
  unsigned long framesPerCallback = 0;
  PaStreamCallback* callback = nullptr;
  PaStreamFinishedCallback* finished = nullptr;
};

constexpr const char* kNotThere = "no such device";

// Opens and starts a stream on the setup's device; nullptr, with `why`, when the device is
// missing or refuses the rate or the format. On a card worker only.
PaStream* StartMonoStream(const StreamSetup& setup, void* userData, std::string& why) {
  const auto list = setup.session->HoldList();
  const int device =
      FindSoundDevice(setup.word, setup.input ? SoundDirection::Input : SoundDirection::Output);
  const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
  if (info == nullptr) {
    why = kNotThere;
    return nullptr;
  }
  PaStreamParameters parameters{};
  parameters.device = device;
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
  setup.session->StreamOpened();
  Pa_SetStreamFinishedCallback(stream, setup.finished);
  error = Pa_StartStream(stream);
  if (error != paNoError) {
    why = ErrorText(error);
    Pa_CloseStream(stream);
    setup.session->StreamClosed();
    return nullptr;
  }
  return stream;
}

// Ends a stream of the setup's session: stopped first when `playOut`, so that what the card
// still holds is heard, else aborted. On a card worker only.
void EndMonoStream(const StreamSetup& setup, PaStream* stream, bool playOut) {
  const auto list = setup.session->HoldList();
  if (playOut) {
    Pa_StopStream(stream);
  } else {
    Pa_AbortStream(stream);
  }
  Pa_CloseStream(stream);
  setup.session->StreamClosed();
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
  if (line.stream != nullptr) EndMonoStream(line.setup, line.stream, false);
  line.stream = nullptr;
}

}  // namespace

struct PortAudioCaptureDevice::Line : CardLine {
  CaptureEngine engine;
  ServiceThread service;
  GapNotice gapNotice;
  // Each gap to the station as the buffers are, until the device is closed.
  void TellGap(const InputGap& gap) {
    std::lock_guard lock(doneMutex);
    if (!cut && gapNotice) gapNotice(gap);
  }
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
    EndMonoStream(line.setup, line.stream, true);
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
          EndMonoStream(line->setup, line->stream, false);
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

// A new line on the setup's device: its stream opened on a worker of its own (and, for an
// output, closed again until the first transmission). A device that is not there or will not
// open may be one PortAudio has not yet seen (a card plugged in since it looked): the session
// then looks at the machine's devices again, when they have changed, and the device is tried
// once more.
template <typename Line>
std::pair<std::shared_ptr<Line>, std::unique_ptr<CardWorker>> OpenLine(
    const StreamSetup& setup, const std::function<void(int)>& done, const FailureNotice& notice,
    const GapNotice& gapNotice, bool keepRunning) {
  PortAudioSession& session = *setup.session;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!session.IsOpen() || !session.MayOpenStreams()) break;
    auto line = std::make_shared<Line>();
    line->setup = setup;
    line->done = done;
    line->notice = notice;
    Line* raw = line.get();
    line->engine.SetDone([raw](int index) { raw->Deliver(index); });
    if constexpr (std::is_same_v<Line, CaptureLine>) {
      line->gapNotice = gapNotice;
      line->engine.SetGapNotice([raw](const InputGap& gap) { raw->TellGap(gap); });
    }
    if constexpr (std::is_same_v<Line, PlaybackLine>) line->engine.Pause();
    auto worker = std::make_unique<CardWorker>();
    if (OpenOn(*worker, line, keepRunning, session)) {
      line->service.Start([raw] { Serve(*raw); });
      return {std::move(line), std::move(worker)};
    }
    if (worker->Stuck() || attempt > 0 || !session.LookAgain()) break;
  }
  return {};
}

}  // namespace

PortAudioCaptureDevice::PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session,
                                               std::string word)
    : session_(std::move(session)), word_(std::move(word)) {}

bool PortAudioCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (line_ != nullptr || session_ == nullptr) return false;
  const StreamSetup setup{session_,
                          word_,
                          true,
                          sampleRate,
                          kInputFramesPerCallback,
                          InputCallback,
                          StreamFinished<Line>};
  std::tie(line_, worker_) = OpenLine<Line>(setup, done, notice_, gapNotice_, true);
  return line_ != nullptr;
}

bool PortAudioCaptureDevice::ChooseCard(const std::string& word) {
  if (word == word_) return false;
  word_ = word;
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
                                                 std::string word)
    : session_(std::move(session)), word_(std::move(word)) {}

bool PortAudioPlaybackDevice::Open(int sampleRate, BufferDone done) {
  if (line_ != nullptr || session_ == nullptr) return false;
  const StreamSetup setup{session_,
                          word_,
                          false,
                          sampleRate,
                          kOutputFramesPerCallback,
                          OutputCallback,
                          StreamFinished<Line>};
  std::tie(line_, worker_) = OpenLine<Line>(setup, done, notice_, GapNotice{}, false);
  return line_ != nullptr;
}

bool PortAudioPlaybackDevice::ChooseCard(const std::string& word) {
  if (word == word_) return false;
  word_ = word;
  // An open output opens its stream anew for each transmission: the next one goes to the card
  // chosen. The worker alone reads the setup.
  if (line_ != nullptr) worker_->Post([line = line_, word] { line->setup.word = word; });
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
