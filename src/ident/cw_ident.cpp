// SPDX-License-Identifier: GPL-3.0-or-later
#include "ident/cw_ident.h"

#include <algorithm>
#include <string_view>

#include "state/configuration.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNoCallsign = "No Callsign !\nRun Set Up if you want to Transmit";
constexpr std::int32_t kSecondsBetweenIdents = 600;
// A block built now is heard after the buffer that is playing and after itself.
constexpr int kBuffersUntilHeard = 2;

// The last block of the clip's played part with any tone in it, -1 for none. Silence in the
// clip is zeros, and every element ends on a zero sample, so the Morse ends with the last
// sample that is not zero.
std::int32_t LastToneBlock(const StationState& s) {
  const std::int64_t played = std::clamp<std::int64_t>(
      (std::int64_t{s.IdentLastBlock} + 1) * kBlockLength, 0, kIdentAudioLength);
  for (std::int64_t i = played - 1; i >= 0; --i) {
    if (s.IdentAudio[static_cast<std::size_t>(i)] != 0) {
      return static_cast<std::int32_t>(i / kBlockLength);
    }
  }
  return -1;
}

// The timeline's last key-down tick, -1 for none.
std::int32_t LastMarkTick(const StationState& s) {
  for (std::int32_t t = std::min(s.IdentTickCount, kIdentTickSlots) - 1; t >= 0; --t) {
    if (s.IdentKeyTicks[static_cast<std::size_t>(t)] == 1) return t;
  }
  return -1;
}

}  // namespace

CwIdent::CwIdent(StationState& state, Controls& controls, SoundStreams& streams, PttPort& ptt,
                 Transmitter& transmitter)
    : state_(state), controls_(controls), streams_(streams), ptt_(ptt), transmitter_(transmitter) {}

void CwIdent::StartIdent() {
  using C = Component;
  // Off the air there is nothing to identify, and a keyed ident would key a transmitter the
  // operator has switched off.
  if (!state_.TxActive) return;
  if (state_.Callsign == kPlaceholderCallsign) {
    controls_.MessageBox(kStationTitle, kNoCallsign);
    return;
  }
  if (!ptt_.HasKeyLine()) {
    // No key line (no port, or a PTT through the rig's control): the ident goes out as audio.
    // The block and the last block are set before the flag that lets the refill read them.
    state_.IdentLastBlock = state_.IdentBlockCount;
    state_.IdentBlockIndex = 0;
    state_.IdentAudioActive = true;
    audioOnAir_ = true;
    buffersSinceLastBlock_ = 0;
    lastToneBlock_ = LastToneBlock(state_);
    buffersSinceLastTone_ = 0;
    for (C c : {C::Button1, C::Button5, C::Button3, C::Button6, C::Button7}) {
      controls_.SetEnabled(c, false);
    }
    controls_.GiveFocus(C::Memo1);
    return;
  }
  // Keyed: the Hell signal stands still, where it was, while the key line spells the ident.
  streams_.PausePlayback();
  controls_.SetVisible(C::Panel2, true);
  state_.IdentTickIndex = 0;
  keyedActive_ = true;
  lastMarkTick_ = LastMarkTick(state_);
  controls_.SetEnabled(C::Timer3, true);
}

void CwIdent::Button3Click() {
  StartIdent();
}

void CwIdent::Timer3Timer() {
  if (!keyedActive_) {
    controls_.SetEnabled(Component::Timer3, false);
    return;
  }
  const std::int32_t index = state_.IdentTickIndex;
  if (index >= 0 && index < state_.IdentTickCount && index < kIdentTickSlots) {
    ptt_.SetKeyLine(state_.IdentKeyTicks[static_cast<std::size_t>(index)] == 1);
  }
  ++state_.IdentTickIndex;
  if (txOffWhenIdentEnds_ && !MorseOnAir()) {
    // The beacon's closing: its 7 s are over, and the key has lifted after the last mark.
    txOffWhenIdentEnds_ = false;
    EndClosingTransmission();
    return;
  }
  if (state_.IdentTickIndex < state_.IdentTickCount) return;

  // The last tick is always a space, so the key line is off here.
  EndKeyedIdent();
  streams_.RestartPlayback();
  controls_.GiveFocus(Component::Memo1);
}

void CwIdent::EndKeyedIdent() {
  keyedActive_ = false;
  controls_.SetEnabled(Component::Timer3, false);
  controls_.SetVisible(Component::Panel2, false);
}

void CwIdent::Timer5Timer() {
  controls_.SetEnabled(Component::Timer5, false);
  // Nothing to switch off: the operator has done it already.
  if (!state_.TxActive) return;
  // Tx OFF in the middle of the closing ident would leave the station unidentified: it waits
  // for the Morse's end, but not for the silence after it.
  if (MorseOnAir()) {
    txOffWhenIdentEnds_ = true;
    return;
  }
  EndClosingTransmission();
}

void CwIdent::EndClosingTransmission() {
  // The beacon's own Tx OFF, not the operator's: a series goes on at its next repeat.
  state_.BeaconClosing = false;
  transmitter_.TxOff();
}

void CwIdent::Timer6Timer() {
  ++state_.IdentSeconds;
  if (state_.IdentSeconds < kSecondsBetweenIdents) return;
  StartIdent();
  state_.IdentSeconds = 0;
}

void CwIdent::EndRunningIdent() {
  // A clip cut short is dropped, not left to open the next, unrelated transmission. The
  // buttons it disabled are those Tx ON and Tx OFF set, except Clear Tx Buf, which is given
  // back.
  if (state_.IdentAudioActive || audioOnAir_) {
    state_.IdentAudioActive = false;
    controls_.SetEnabled(Component::Button7, true);
  }
  audioOnAir_ = false;
  // A keyed ident stops keying at once; the sound stays paused while the station receives,
  // and Tx ON restarts it for its own transmission.
  if (keyedActive_) EndKeyedIdent();
  // The closing Tx OFF of a beacon has nothing left to do.
  txOffWhenIdentEnds_ = false;
  state_.BeaconClosing = false;
  controls_.SetEnabled(Component::Timer5, false);
}

bool CwIdent::BeforeRefill() {
  if (!audioOnAir_) return false;
  // Blocks 0 .. IdentBlockIndex - 1 of the clip have been built; all of them once it is done.
  const bool clipBuilt = !state_.IdentAudioActive;
  if (clipBuilt || state_.IdentBlockIndex > lastToneBlock_) ++buffersSinceLastTone_;
  if (clipBuilt) ++buffersSinceLastBlock_;
  if (txOffWhenIdentEnds_ && !MorseOnAir()) {
    // The beacon's closing: its 7 s are over and the last tone has been heard. Tx OFF drops
    // the rest of the clip, which is silence.
    txOffWhenIdentEnds_ = false;
    EndClosingTransmission();
    return true;
  }
  if (buffersSinceLastBlock_ >= kBuffersUntilHeard) audioOnAir_ = false;
  return false;
}

bool CwIdent::MorseOnAir() const {
  const bool keying = keyedActive_ && state_.IdentTickIndex <= lastMarkTick_ + 1;
  const bool sounding = audioOnAir_ && buffersSinceLastTone_ < kBuffersUntilHeard;
  return keying || sounding;
}

}  // namespace tarnwick
