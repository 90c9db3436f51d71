// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "audio/streams/sound_streams.h"
#include "controls/controls.h"
#include "keying/ptt_port.h"
#include "state/station_state.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

// The watch over the devices that come and go: the sound card's input and output (a USB card
// unplugged, a sound server killed or restarted) and the PTT port (an adapter unplugged, a
// hang-up). A device that fails is said once, tried again every few seconds until it answers,
// and said again when it is back; the station goes on meanwhile. A transmission whose output
// or PTT port fails ends at once, so nothing is keyed without audio and nothing is sent without
// the key, and what was not yet sent stays in the transmit text. Tx ON without an output, or
// without the PTT chosen, is refused.
//
// A device fails by saying so (an error of the sound library, a line change refused) or by
// going quiet: no block for kQuietTicks looks while blocks are due (kFirstBlockTicks for the
// first block after an opening or a start). The looks come every
// kTickMs from the window's timer; there is no clock of its own, so a test looks when it likes.
// Everything runs on the window's thread.
class DeviceSupervisor {
 public:
  static constexpr int kTickMs = 500;
  // Two seconds without a block, more than five block times: longer than any hiccup of a busy
  // machine or a sound server, short enough that a stalled transmission is ended promptly.
  static constexpr int kQuietTicks = 4;
  // A device just opened, or a stream just started, may take longer for its first block: a
  // sound server fills its own buffer first, which took up to two seconds through PulseAudio.
  // Five seconds are allowed.
  static constexpr int kFirstBlockTicks = 10;
  // A lost device is tried again every three seconds.
  static constexpr int kRetryTicks = 6;

  DeviceSupervisor(StationState& state, Controls& controls, SoundStreams& streams, PttPort& ptt,
                   Transmitter& transmitter);

  // Once the devices have been opened at start-up: from now on they are watched.
  void Begin();
  // One look at every device, every kTickMs.
  void Tick();
  // A sound device said it has failed: look at once.
  void SoundFailed();
  // The keying failed (the PTT port went, or another keying device reports a failure), with
  // what failed and why.
  void PttLost(const std::string& what);
  // Tx ON, from the button or the schedule: refused, and said, while the output is lost or the
  // PTT chosen is not held (lost, or still being opened).
  void TxOn();
  // The operator chose another sound card (SoundStreams::ChooseCaptureCard and
  // ChoosePlaybackCard): the device is opened again at once on it, and one that cannot be
  // opened is said and then tried again as a lost one is. Not during a transmission, whose
  // output takes the new card at the next one.
  void InputChosen(const std::string& word);
  void OutputChosen(const std::string& word);

  bool InputLost() const { return input_.lost; }
  bool OutputLost() const { return output_.lost; }

 private:
  struct Watch {
    bool lost = false;
    std::uint64_t lastCount = 0;
    int quietTicks = 0;
    int retryIn = 0;
    // Lost for the rest of the run: not tried again.
    bool forGood = false;
    std::string why;
  };
  void LookAtInput(bool tick);
  void LookAtOutput(bool tick);
  void LookAtPtt();
  // After an opening: the first block may take kFirstBlockTicks.
  static void Opened(Watch& watch, std::uint64_t count);
  // Whether `watch` has gone quiet: blocks due, and none since the last look for kQuietTicks.
  static bool Quiet(Watch& watch, bool due, std::uint64_t count, bool tick);
  void LoseOutput(const std::string& why);
  // What a transmission ended by a fault leaves down.
  const char* Ended() const;

  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  PttPort& ptt_;
  Transmitter& transmitter_;
  Watch input_;
  Watch output_;
  int pttRetryIn_ = kRetryTicks;
  bool begun_ = false;
};

}  // namespace tarnwick
