// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/streams/sound_streams.h"
#include "controls/controls.h"
#include "keying/ptt_port.h"
#include "state/station_state.h"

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

  // Ends the transmission because a device failed under it (the audio output, the PTT port):
  // as Tx OFF, so PTT and the key line drop at once, and the tune, the ident and a beacon end
  // with it. The characters already taken from the transmit text but not wholly sent go back
  // to its front, so the text not yet on the air is all in the box for the next Tx ON.
  void EndAfterFault();
  // Those characters, in sending order: the first is the one on the air now.
  std::string UnsentCharacters() const;
  // The last kRecentTaken characters this transmission has taken from the transmit text, in
  // sending order: with those unsent, what has gone on the air (the window shows it).
  static constexpr int kRecentTaken = 16;
  std::string RecentlyTaken() const;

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

  // The last characters taken from the text with the number of queue elements each added,
  // oldest first. The queue holds at most the end of one character and a few whole ones (a
  // character is fetched only when fewer than three columns are left), so a few are enough.
  struct Taken {
    char code = 0;
    int elements = 0;
  };
  std::array<Taken, 8> taken_{};
  int takenCount_ = 0;
  // The characters taken, the newest at recentEnd_ - 1 (a ring: nothing allocated per character).
  std::array<char, kRecentTaken> recent_{};
  std::int64_t recentEnd_ = 0;
};

}  // namespace tarnwick
