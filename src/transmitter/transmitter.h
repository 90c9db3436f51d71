#pragma once

#include <functional>

#include "audio/sound_streams.h"
#include "core/controls.h"
#include "core/station_state.h"
#include "transmitter/ptt_port.h"

namespace tarnwick {

// The largest file Send File puts in the transmit text: at two characters a minute more
// than three weeks on the air, and loaded well within one block even on a slow machine.
inline constexpr int kMaxSendFileBytes = 64 * 1024;

// Switching between receive and transmit, the transmit buttons, and the refill of each played
// buffer with the next block of tone or silence. Every operation runs on the window's thread.
class Transmitter {
 public:
  Transmitter(StationState& state, Controls& controls, SoundStreams& streams, PttPort& ptt);

  // How the end of a beacon's text starts the closing Morse ident.
  void SetIdentStarter(std::function<void()> startIdent) { startIdent_ = std::move(startIdent); }
  // How Tx ON and Tx OFF end an identification still running, so none outlasts the
  // transmission it belongs to.
  void SetIdentEnder(std::function<void()> endIdent) { endIdent_ = std::move(endIdent); }

  // Start-up: the edge ramp of the tone elements, an empty element queue, the tone's phase.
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
  // Takes the first character out of the transmit text and queues its elements, or ends a
  // running beacon when the text is empty.
  void FetchNextCharacter();
  // The Morse ident, through the starter the station gave.
  void StartIdent();

 private:
  // A running beacon is over, by its text's end or by the operator's Tx OFF.
  enum class BeaconEnd { TextSent, OperatorTxOff };
  void EndBeacon(BeaconEnd end);
  void ShowQueuePosition();
  void ShowTuneEnded();
  void ShowIdentEnded();

  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  PttPort& ptt_;
  std::function<void()> startIdent_;
  std::function<void()> endIdent_;
};

}  // namespace tarnwick
