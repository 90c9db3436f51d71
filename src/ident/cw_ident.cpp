#include "ident/cw_ident.h"

#include <string_view>

#include "core/configuration.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNoCallsign = "No Callsign !\nRun Set Up if you want to Transmit";
constexpr std::string_view kNoPort = "NONE";
constexpr std::int32_t kSecondsBetweenIdents = 600;
// A block built now is heard after the buffer that is playing and after itself.
constexpr int kBuffersUntilHeard = 2;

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
  if (state_.PttPort == kNoPort) {
    // The block and the last block are set before the flag that lets the refill read them.
    state_.IdentLastBlock = state_.IdentBlockCount;
    state_.IdentBlockIndex = 0;
    state_.IdentAudioActive = true;
    audioOnAir_ = true;
    buffersSinceLastBlock_ = 0;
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
  if (state_.IdentTickIndex < state_.IdentTickCount) return;

  // The last tick is always a space, so the key line is off here.
  EndKeyedIdent();
  if (txOffWhenIdentEnds_) {
    // The beacon's closing: its 7 s are over and now so is the ident.
    txOffWhenIdentEnds_ = false;
    transmitter_.TxOff();
    return;
  }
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
  // for the ident's end.
  if (IdentRunning()) {
    txOffWhenIdentEnds_ = true;
    return;
  }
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
  controls_.SetEnabled(Component::Timer5, false);
}

bool CwIdent::BeforeRefill() {
  if (!audioOnAir_ || state_.IdentAudioActive) return false;
  if (++buffersSinceLastBlock_ < kBuffersUntilHeard) return false;
  audioOnAir_ = false;
  if (!txOffWhenIdentEnds_) return false;
  txOffWhenIdentEnds_ = false;
  transmitter_.TxOff();
  return true;
}

bool CwIdent::IdentRunning() const {
  return keyedActive_ || audioOnAir_;
}

}  // namespace tarnwick
