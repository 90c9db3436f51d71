#pragma once

#include <cstdint>
#include <memory>

#include "audio/capture_engine.h"
#include "audio/playback_engine.h"
#include "audio/portaudio_session.h"
#include "audio/service_thread.h"
#include "audio/sound_device.h"

struct PaStreamCallbackTimeInfo;

namespace tarnwick {

// The sound card's input through PortAudio: 16-bit mono, one channel. The stream runs from
// Open to Close; whether its samples are kept is the engine's business (Start, Reset).
class PortAudioCaptureDevice : public CaptureDevice {
 public:
  // `device`: PortAudio's device index, or -1 when there is no device (Open then fails).
  PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session, int device);
  ~PortAudioCaptureDevice() override { Close(); }
  PortAudioCaptureDevice(const PortAudioCaptureDevice&) = delete;
  PortAudioCaptureDevice& operator=(const PortAudioCaptureDevice&) = delete;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override { engine_.AddBuffer(index, samples); }
  void Start() override { engine_.Start(); }
  void Reset() override { engine_.Reset(); }
  void Close() override;

 private:
  static int CardCallback(const void* input, void* output, unsigned long frames,
                          const PaStreamCallbackTimeInfo* time, unsigned long flags,
                          void* device);
  std::shared_ptr<PortAudioSession> session_;
  int device_;
  CaptureEngine engine_;
  void* stream_ = nullptr;  // PortAudio's PaStream
  ServiceThread service_;
};

// The sound card's output through PortAudio. The stream runs from Open to Close: PortAudio
// cannot pause a stream and keep what it holds, so pausing is the engine playing silence.
class PortAudioPlaybackDevice : public PlaybackDevice {
 public:
  // `device`: PortAudio's device index, or -1 when there is no device (Open then fails).
  PortAudioPlaybackDevice(std::shared_ptr<PortAudioSession> session, int device);
  ~PortAudioPlaybackDevice() override { Close(); }
  PortAudioPlaybackDevice(const PortAudioPlaybackDevice&) = delete;
  PortAudioPlaybackDevice& operator=(const PortAudioPlaybackDevice&) = delete;

  bool Open(int sampleRate, BufferDone done) override;
  // A written buffer goes into the ring at once.
  void Write(int index, const std::int16_t* samples) override {
    engine_.Write(index, samples);
    service_.Wake();
  }
  // The service thread stops the card's stream while paused and starts it again on restart.
  void Pause() override {
    engine_.Pause();
    service_.Wake();
  }
  void Restart() override {
    engine_.Restart();
    service_.Wake();
  }
  void Close() override;

 private:
  static int CardCallback(const void* input, void* output, unsigned long frames,
                          const PaStreamCallbackTimeInfo* time, unsigned long flags,
                          void* device);
  // Starts or stops the card's stream as the engine is running or paused, then serves it.
  void ServiceRound();

  std::shared_ptr<PortAudioSession> session_;
  int device_;
  PlaybackEngine engine_;
  void* stream_ = nullptr;  // PortAudio's PaStream
  // Whether the stream runs, and whether its last start failed; the service thread's own
  // between Open and Close.
  bool streamRunning_ = false;
  bool startFailed_ = false;
  ServiceThread service_;
};

}  // namespace tarnwick
