#pragma once

#include "audio/sound_streams.h"
#include "core/controls.h"
#include "core/station_state.h"
#include "transmitter/ptt_port.h"

namespace tarnwick {

// Switching between receive and transmit, the transmit buttons, and the refill of each played
// buffer with the next block of tone or silence.
class Transmitter {
 public:
  Transmitter(StationState& state, Controls& controls, SoundStreams& streams, PttPort& ptt);

  // Start-up: the ramp tables and an empty element queue.
  void FillTables();
  // Settings step: the speed from the item selected in the Speed group.
  void ApplySpeedSelection();

  void TxOn();
  void TxOff();
  void Button4Click();  // Tx ON
  void Button5Click();  // Tx OFF
  void Button1Click();  // Tune Up On
  void Button2Click();  // Tune Up Off
  void Button6Click();  // CQ
  void Button7Click();  // Clear Tx Buf
  void SendFile2Click();

  // One played buffer: build the next block into it and queue it again.
  void RefillOutputBlock(int index);
  void FetchNextCharacter();

 private:
  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  PttPort& ptt_;
};

}  // namespace tarnwick
