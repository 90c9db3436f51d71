// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulseaudio/sound_server_capture.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "audio/engines/capture_engine.h"
#include "audio/engines/card_bounds.h"
#include "state/station_state.h"

namespace tarnwick {

namespace {

// A string field of an ALSA configuration node, or empty.
std::string Field(snd_config_t* node, const char* key) {
  snd_config_t* field = nullptr;
  const char* value = nullptr;
  if (snd_config_search(node, key, &field) < 0 || snd_config_get_string(field, &value) < 0 ||
      value == nullptr) {
    return {};
  }
  return value;
}

constexpr const char* kEndedByItself =
    "its stream stopped by itself (the sound server or its source went away)";

}  // namespace

std::optional<SoundServerRoute> AlsaRouteToSoundServer(const std::string& name) {
  // ALSA's configuration as the plug-ins see it: on a desktop "default" is the pulse plug-in
  // only while a server runs, which ALSA found out when it loaded it.
  if (name.empty() || snd_config_update() < 0 || snd_config == nullptr) return std::nullopt;
  snd_config_t* definition = nullptr;
  if (snd_config_search_definition(snd_config, "pcm", name.c_str(), &definition) < 0) {
    return std::nullopt;
  }
  std::optional<SoundServerRoute> route;
  if (Field(definition, "type") == "pulse") {
    route = SoundServerRoute{Field(definition, "server"), Field(definition, "device")};
  }
  snd_config_delete(definition);
  return route;
}

struct SoundServerCaptureDevice::Line {
  SoundServerRoute route;
  int sampleRate = 0;
  CaptureEngine engine;

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;  // Close asks the thread to end
  bool ready = false;     // the stream records
  bool ended = false;     // the thread has ended
  std::string failure;
  FailureNotice notice;

  std::mutex doneMutex;
  CaptureDevice::BufferDone done;
  GapNotice gapNotice;
  bool cut = false;

  // The device's thread's own: how much of the fragment in hand the engine has taken.
  std::size_t taken = 0;

  // The failure, said once.
  void Fail(const std::string& why) {
    FailureNotice tell;
    {
      std::lock_guard lock(mutex);
      if (!failure.empty()) return;
      failure = why;
      tell = notice;
    }
    changed.notify_all();
    if (tell) tell();
  }
  // Each finished buffer to the station, until the device is closed.
  void Deliver(int index) {
    std::lock_guard lock(doneMutex);
    if (!cut && done) done(index);
  }
  void TellGap(const InputGap& gap) {
    std::lock_guard lock(doneMutex);
    if (!cut && gapNotice) gapNotice(gap);
  }
  void Cut() {
    std::lock_guard lock(doneMutex);
    cut = true;
  }
};

namespace {

using Line = SoundServerCaptureDevice::Line;

// What the server has sent, to the engine, as far as the engine has room for it; true when more
// is waiting. What does not fit waits in the connection, where the server keeps minutes of it:
// a station held up gets all it missed once it runs again, at its own pace, instead of losing
// what overflowed the engine's ring. On the device's thread.
bool TakeWhatCame(pa_stream* stream, Line& line) {
  static constexpr std::array<std::int16_t, 512> kSilence{};
  // Buffers the station gave back since the last look take what the ring holds first.
  line.engine.Service();
  for (;;) {
    const std::size_t readable = pa_stream_readable_size(stream);
    if (readable == 0 || readable == static_cast<std::size_t>(-1)) return false;
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return false;
    const std::size_t samples = bytes / sizeof(std::int16_t);
    const auto* from = static_cast<const std::int16_t*>(data);
    while (line.taken < samples) {
      const std::size_t room = line.engine.Room();
      if (room == 0) return true;
      // A hole in the stream (the server lost sound on its way here) keeps its length, in
      // silence, so that the picture keeps its time.
      std::size_t piece = std::min(samples - line.taken, room);
      if (from == nullptr) piece = std::min(piece, kSilence.size());
      if (line.engine.OnInput(from != nullptr ? from + line.taken : kSilence.data(), piece)) {
        line.engine.Service();
      }
      line.taken += piece;
    }
    pa_stream_drop(stream);
    line.taken = 0;
  }
}

bool Gone(pa_context* context, pa_stream* stream) {
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return true;
  return stream != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream));
}

// Connects, records, and takes what came at the device's pace until Close, or until the stream
// ends by itself.
void Record(Line& line, pa_mainloop* loop) {
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tarnwick");
  if (context == nullptr) {
    line.Fail("the sound server's connection could not be made");
    return;
  }
  const char* server = line.route.server.empty() ? nullptr : line.route.server.c_str();
  pa_stream* stream = nullptr;
  if (pa_context_connect(context, server, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    line.Fail(std::string("no sound server answers: ") + pa_strerror(pa_context_errno(context)));
    pa_context_unref(context);
    return;
  }
  bool wasReady = false;
  for (;;) {
    // Whatever has come since the last look, all of it at once.
    while (pa_mainloop_iterate(loop, 0, nullptr) > 0) {
    }
    if (stream == nullptr && pa_context_get_state(context) == PA_CONTEXT_READY) {
      const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(line.sampleRate), 1};
      stream = pa_stream_new(context, "Receiver", &format, nullptr);
      if (stream == nullptr) break;
      // The server's source runs at about the station's pace while nobody asks for more
      // (ADJUST_LATENCY with half a block), so that an idle server does not wake it either.
      pa_buffer_attr buffer{};
      buffer.maxlength = static_cast<std::uint32_t>(-1);
      buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<std::uint32_t>(-1);
      buffer.fragsize = static_cast<std::uint32_t>(kBlockLength / 2 * sizeof(std::int16_t));
      const char* source = line.route.source.empty() ? nullptr : line.route.source.c_str();
      if (pa_stream_connect_record(stream, source, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) break;
      continue;
    }
    if (Gone(context, stream)) break;
    if (!wasReady && stream != nullptr && pa_stream_get_state(stream) == PA_STREAM_READY) {
      wasReady = true;
      {
        std::lock_guard lock(line.mutex);
        line.ready = true;
      }
      line.changed.notify_all();
    }
    // While the station catches up with what the server kept for it, the connection is looked
    // at as often as the station takes its blocks.
    const bool more = wasReady && TakeWhatCame(stream, line);
    std::unique_lock lock(line.mutex);
    // Until the stream records, the connection is looked at often, so that Open's wait is short.
    const auto pace = wasReady && !more ? std::chrono::microseconds(SoundServerCaptureDevice::kPace)
                                        : std::chrono::microseconds(5000);
    if (line.changed.wait_for(lock, pace, [&] { return line.stopping; })) break;
  }
  bool closing = false;
  {
    std::lock_guard lock(line.mutex);
    closing = line.stopping;
  }
  if (!closing) {
    const int error = pa_context_errno(context);
    line.Fail(wasReady ? std::string(kEndedByItself)
                       : std::string("its stream could not be started: ") + pa_strerror(error));
  }
  if (stream != nullptr) {
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
}

}  // namespace

SoundServerCaptureDevice::SoundServerCaptureDevice(SoundServerRoute route)
    : route_(std::move(route)) {}

bool SoundServerCaptureDevice::Open(int sampleRate, BufferDone done) {
  if (line_ != nullptr || std::chrono::steady_clock::now() < quietUntil_) return false;
  auto line = std::make_shared<Line>();
  line->route = route_;
  line->sampleRate = sampleRate;
  line->done = std::move(done);
  line->gapNotice = gapNotice_;
  Line* raw = line.get();
  line->engine.SetDone([raw](int index) { raw->Deliver(index); });
  line->engine.SetGapNotice([raw](const InputGap& gap) { raw->TellGap(gap); });
  // The thread owns the line too: a thread that does not end within Close's bound is left to
  // itself with all it uses.
  std::thread([line] {
    // Named, so that the station's threads can be told apart in a profile or in /proc.
    pthread_setname_np(pthread_self(), "server input");
    if (pa_mainloop* loop = pa_mainloop_new()) {
      Record(*line, loop);
      pa_mainloop_free(loop);
    } else {
      line->Fail("the sound library could not start");
    }
    {
      std::lock_guard lock(line->mutex);
      line->ended = true;
    }
    line->changed.notify_all();
  }).detach();
  bool ready = false;
  {
    std::unique_lock lock(line->mutex);
    const bool answered = line->changed.wait_for(
        lock, kCardOpenBound, [&] { return line->ready || !line->failure.empty() || line->ended; });
    ready = line->ready && line->failure.empty();
    if (!answered) quietUntil_ = std::chrono::steady_clock::now() + kQuietAfterNoAnswer;
  }
  line_ = std::move(line);
  if (!ready) {
    // Refused, or no answer within the bound: the caller reports it, as for a sound card.
    Close();
    return false;
  }
  // From now on a failure is told as it happens; one that came just before is told now.
  bool failedAlready = false;
  {
    std::lock_guard lock(line_->mutex);
    line_->notice = notice_;
    failedAlready = !line_->failure.empty();
  }
  if (failedAlready && notice_) notice_();
  return true;
}

void SoundServerCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  if (line_ != nullptr) line_->engine.AddBuffer(index, samples);
}

void SoundServerCaptureDevice::Start() {
  if (line_ != nullptr) line_->engine.Start();
}

void SoundServerCaptureDevice::Reset() {
  if (line_ != nullptr) line_->engine.Reset();
}

void SoundServerCaptureDevice::Close() {
  if (line_ == nullptr) return;
  std::shared_ptr<Line> line = std::move(line_);
  line_ = nullptr;
  line->Cut();
  // No more samples into the station's buffers: the engine hands them back (to nobody, after
  // the cut) and keeps nothing until started again, which no one does any more.
  line->engine.Reset();
  std::unique_lock lock(line->mutex);
  line->stopping = true;
  line->notice = nullptr;
  line->changed.notify_all();
  // The thread looks at the connection without waiting in the sound library, so it ends within
  // a pace; one that does not is left to itself, and no buffer of ours reaches the station.
  line->changed.wait_for(lock, kCardCloseBound, [&] { return line->ended; });
}

std::string SoundServerCaptureDevice::Failure() const {
  if (line_ == nullptr) return {};
  std::lock_guard lock(line_->mutex);
  return line_->failure;
}

}  // namespace tarnwick
