// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/streams/sound_streams.h"
#include "controls/controls.h"
#include "keying/ptt_port.h"
#include "state/station_state.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

// Sending the Morse identification: on the operator's CW I/D, after every ten minutes of
// transmission and at the end of a beacon. With no port ("NONE") the clip is played in place
// of the Hell blocks; with a port the sound is paused and the ident is keyed on the key line,
// one 67 ms tick at a time. Every operation runs on the window's thread.
class CwIdent {
 public:
  CwIdent(StationState& state, Controls& controls, SoundStreams& streams, PttPort& ptt,
          Transmitter& transmitter);

  // Starts the identification from its beginning, or warns when the callsign is still the
  // placeholder "NOCALL". An ident goes out only while transmitting.
  void StartIdent();
  void Button3Click();  // CW I/D
  void Timer3Timer();   // one tick of a keyed ident
  void Timer5Timer();   // the closing Tx OFF of a beacon
  void Timer6Timer();   // one second of transmission

  // Tx ON and Tx OFF end whatever identification is running, and the closing of a beacon with
  // it.
  void EndRunningIdent();
  // Before each played buffer is refilled: true when the beacon's closing Tx OFF, waiting for
  // the ident's last tone to be heard, has just come, so the buffer is not refilled.
  bool BeforeRefill();

 private:
  void EndKeyedIdent();
  void EndClosingTransmission();
  // Whether the Morse itself is still to be heard: a tone of the clip not yet played out, or
  // the key not yet lifted after the timeline's last mark. The silence that pads the clip to
  // its 15 or 29 blocks, and the spaces that close the timeline, are no part of it.
  bool MorseOnAir() const;

  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  PttPort& ptt_;
  Transmitter& transmitter_;

  bool keyedActive_ = false;
  std::int32_t lastMarkTick_ = -1;  // the timeline's last key-down tick; -1 for none
  // The clip has been started and its last block is not yet played out: after the refill that
  // builds a block, two more buffers finish before that block has been heard.
  bool audioOnAir_ = false;
  int buffersSinceLastBlock_ = 0;
  std::int32_t lastToneBlock_ = -1;  // the clip's last block with tone in it; -1 for none
  int buffersSinceLastTone_ = 0;
  // The beacon's 7 s have passed while its closing ident was still on the air.
  bool txOffWhenIdentEnds_ = false;
};

}  // namespace tarnwick
