// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/streams/sound_device.h"

namespace tarnwick {

// Where an ALSA device hands its sound to a PulseAudio server (ALSA's "pulse" plug-in, which
// "default" is on a desktop with a sound server): the server and the source it names, each
// empty for the server's own default.
struct SoundServerRoute {
  std::string server;
  std::string source;
};

// The route of the ALSA device `name`, from ALSA's own configuration, or nothing when the
// device is not the pulse plug-in.
std::optional<SoundServerRoute> AlsaRouteToSoundServer(const std::string& name);

// The sound server's input, read by the station at its own pace. Through ALSA's pulse plug-in
// the station's input woke as often as the server's busiest client asked it to: beside a
// program that wants its sound every few milliseconds, the plug-in's thread woke 150 times a
// second instead of 12, whatever buffer the station asked ALSA for, because the server sends
// each record stream every piece of sound as soon as it has it. Here the station's own thread
// looks at the server's connection twice a block and takes all that has come, so another
// client can make the server busier but not the station. Nothing is lost in between: the
// pieces wait in the connection, and so does all that the station has no room for while it is
// held up, as far as the server keeps it (some three minutes).
//
// As the sound card's input: 16-bit mono, open from Open to Close, a stream that ends by
// itself (the server gone, its source unloaded) is a failure said once. The sound library is
// called on the device's own thread only, and Open and Close wait for it at most a bound.
class SoundServerCaptureDevice : public CaptureDevice {
 public:
  explicit SoundServerCaptureDevice(SoundServerRoute route);
  ~SoundServerCaptureDevice() override { Close(); }
  SoundServerCaptureDevice(const SoundServerCaptureDevice&) = delete;
  SoundServerCaptureDevice& operator=(const SoundServerCaptureDevice&) = delete;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  void Close() override;
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override { notice_ = std::move(notice); }
  void SetGapNotice(GapNotice notice) override { gapNotice_ = std::move(notice); }

  // How often the device's thread takes what the server has sent: half a block, so that each
  // block is handed on within 186 ms of its end, as the sound card's callbacks do.
  static constexpr std::chrono::microseconds kPace{185760};
  // After a server that did not answer within Open's bound (a frozen one), how long Open
  // refuses at once instead of holding up its caller for the bound at every retry.
  static constexpr std::chrono::seconds kQuietAfterNoAnswer{30};

  // The state one opening shares with the device's thread.
  struct Line;

 private:
  SoundServerRoute route_;
  FailureNotice notice_;
  GapNotice gapNotice_;
  std::shared_ptr<Line> line_;  // while open
  std::chrono::steady_clock::time_point quietUntil_{};
};

}  // namespace tarnwick
