/*
 * Supplies a capture and a playback device that both refuse to open, so a user such as
 * SoundStreams reports the failure and never starts or writes to them.
 */
#include "audio/sound_setup.h"

namespace tarnwick {

namespace {
class NoCapture : public CaptureDevice {
 public:
  bool Open(int, BufferDone) override { return false; }
  void AddBuffer(int, std::int16_t*) override {}
  void Start() override {}
  void Reset() override {}
  // Reached although Open failed: SoundStreams closes its devices on destruction and before each
  // reopening.
  void Close() override {}
};
class NoPlayback : public PlaybackDevice {
 public:
  bool Open(int, BufferDone) override { return false; }
  void Write(int, const std::int16_t*) override {}
  void Pause() override {}
  void Restart() override {}
  void Close() override {}
};
}  // namespace

// Placeholder until the sound card and WAV devices are built.
SoundDevices MakeSoundDevices(const SoundOptions&) {
  return SoundDevices{std::make_unique<NoCapture>(), std::make_unique<NoPlayback>()};
}

void ListSoundDevices(std::ostream& out) { out << "no sound devices yet\n"; }

}  // namespace tarnwick
