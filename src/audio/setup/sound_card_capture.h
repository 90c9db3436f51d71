// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/portaudio/portaudio_session.h"
#include "audio/pulseaudio/sound_server_capture.h"
#include "audio/streams/sound_device.h"

namespace tarnwick {

// The sound card's input as the operator names it (FindSoundDevice's word), looked up at each
// opening: read through the sound server's own library when the device is ALSA's way to one
// (SoundServerCaptureDevice), else through PortAudio (PortAudioCaptureDevice). A device that is
// not there has PortAudio look at the machine's devices again, once they have changed, so that
// a card plugged in after the station started, or a sound server started after it, is taken
// when it comes, at the supervisor's next try.
class SoundCardCaptureDevice : public CaptureDevice {
 public:
  SoundCardCaptureDevice(std::shared_ptr<PortAudioSession> session, std::string word);
  ~SoundCardCaptureDevice() override { Close(); }
  SoundCardCaptureDevice(const SoundCardCaptureDevice&) = delete;
  SoundCardCaptureDevice& operator=(const SoundCardCaptureDevice&) = delete;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  void Close() override;
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override { notice_ = std::move(notice); }
  void SetGapNotice(GapNotice notice) override { gapNotice_ = std::move(notice); }
  bool ChooseCard(const std::string& word) override;

  // How long the window's thread waits for PortAudio's device list to look a name up.
  static constexpr std::chrono::milliseconds kListWait{200};

 private:
  // Where the word leads now: nothing when it names no device, else the sound server's route
  // (empty for a device PortAudio reads).
  struct Way {
    bool found = false;
    std::optional<SoundServerRoute> server;
  };
  Way LookUp();

  std::shared_ptr<PortAudioSession> session_;
  std::string word_;
  FailureNotice notice_;
  GapNotice gapNotice_;
  // The input of the last opening, kept while its way stays the same: a sound server's input
  // remembers a server that did not answer, and refuses at once for a while.
  std::unique_ptr<CaptureDevice> input_;
  std::optional<SoundServerRoute> inputServer_;
  bool open_ = false;
};

}  // namespace tarnwick
