// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/engines/card_bounds.h"
#include "audio/portaudio/portaudio_session.h"
#include "audio/streams/sound_device.h"
#include "base/card_worker.h"

namespace tarnwick {

// The sound card's input through PortAudio: 16-bit mono, one channel. The stream runs from
// Open to Close; whether its samples are kept is the engine's business (Start, Reset).
//
// Every PortAudio call on the stream is made by a worker of its own and waited for at most a
// bound, so the window's thread and the way out never hang in the sound library. A stream that
// ends by itself (the card unplugged, its sound server gone) is a failure: said once through
// the failure notice, and the device is of no use until it is closed and opened again.
class PortAudioCaptureDevice : public CaptureDevice {
 public:
  // `word`: the operator's word for the device (FindSoundDevice), looked up at each opening.
  PortAudioCaptureDevice(std::shared_ptr<PortAudioSession> session, std::string word);
  ~PortAudioCaptureDevice() override { Close(); }
  PortAudioCaptureDevice(const PortAudioCaptureDevice&) = delete;
  PortAudioCaptureDevice& operator=(const PortAudioCaptureDevice&) = delete;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  void Close() override;
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override { notice_ = std::move(notice); }
  void SetGapNotice(GapNotice notice) override { gapNotice_ = std::move(notice); }
  bool ChooseCard(const std::string& word) override;

  // The state one opening shares with PortAudio's threads and ours.
  struct Line;

 private:
  std::shared_ptr<PortAudioSession> session_;
  std::string word_;
  FailureNotice notice_;
  GapNotice gapNotice_;
  std::shared_ptr<Line> line_;  // while open
  std::unique_ptr<CardWorker> worker_;
};

// The sound card's output through PortAudio. Its stream is open only while the engine plays:
// opened at Restart, and stopped (which plays out what the card still holds) and closed at
// Pause. A receiving station's output then costs nothing, and a stream is never started again
// on a sound server that went away meanwhile (PortAudio hangs there); a new one fails at once.
class PortAudioPlaybackDevice : public PlaybackDevice {
 public:
  // `word`: the operator's word for the device (FindSoundDevice), looked up at each opening.
  PortAudioPlaybackDevice(std::shared_ptr<PortAudioSession> session, std::string word);
  ~PortAudioPlaybackDevice() override { Close(); }
  PortAudioPlaybackDevice(const PortAudioPlaybackDevice&) = delete;
  PortAudioPlaybackDevice& operator=(const PortAudioPlaybackDevice&) = delete;

  // Opens and starts a stream, so that a card that refuses it is known at once, then closes
  // it again until the first transmission.
  bool Open(int sampleRate, BufferDone done) override;
  // A written buffer goes into the ring at once.
  void Write(int index, const std::int16_t* samples) override;
  void Pause() override;
  void Restart() override;
  void Close() override;
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override { notice_ = std::move(notice); }
  // From the next transmission on.
  bool ChooseCard(const std::string& word) override;

  struct Line;

 private:
  std::shared_ptr<PortAudioSession> session_;
  std::string word_;
  FailureNotice notice_;
  std::shared_ptr<Line> line_;  // while open
  std::unique_ptr<CardWorker> worker_;
};

}  // namespace tarnwick
