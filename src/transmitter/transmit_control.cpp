// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "transmitter/transmitter.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNoCallsign = "No Callsign !\nRun Set Up if you want to Transmit";
constexpr std::string_view kPlaceholderCallsign = "NOCALL";

void SetAll(Controls& controls, std::initializer_list<Component> components, bool enabled) {
  for (Component c : components) controls.SetEnabled(c, enabled);
}

}  // namespace

void Transmitter::TxOn() {
  using C = Component;
  // An ident still on the air is ended first, as at Tx OFF: a beacon starting over it would
  // otherwise have the keyed ticks and the Hell elements drive one key line (or the clip go on
  // in place of its text), and the closing Tx OFF of an earlier beacon cut the new one short.
  // The new transmission identifies in its own time.
  if (endIdent_) endIdent_();
  state_.TxActive = true;
  controls_.GiveFocus(C::Memo1);
  state_.PhaseCounter = 0.0f;
  // A fresh queue: elements left over from a transmission cut short must not come back as the
  // extra element at the end of the next text, as a stray tone pixel with the key line held.
  state_.QueueCount = 0;
  state_.ElementQueue.fill(0);
  takenCount_ = 0;
  recentEnd_ = 0;
  // A tone element dropped with the queue releases the key line it was holding, as at a
  // fresh start (this matters when a beacon starts over a running transmission).
  ptt_.SetKeyLine(false);
  SetAll(controls_, {C::Recording1, C::Beaconing1, C::SetUp1}, false);
  SetAll(controls_, {C::Button1, C::Button3, C::Button5, C::Button6}, true);
  SetAll(controls_, {C::Button2, C::Button4, C::Button8}, false);
  state_.IdentSeconds = 0;
  controls_.SetEnabled(C::Timer6, true);
  controls_.SetEnabled(C::Timer2, false);
  streams_.ResetCapture();
  // Two blocks of silence lead every transmission, so nothing of the last one is heard.
  streams_.QueueSilentBlocks();
  streams_.RestartPlayback();
  ptt_.SetPttLine(true);
}

void Transmitter::TxOff() {
  using C = Component;
  // The beacon's own Tx OFF at the end of its closing ident clears the closing mark first;
  // any other Tx OFF while the beacon is on the air, its closing ident included, is the
  // operator's.
  const bool beaconOnAir = state_.BeaconActive || state_.BeaconClosing;
  state_.TxActive = false;
  if (endIdent_) endIdent_();
  state_.BeaconClosing = false;
  // The operator's Tx OFF ends a beacon on the air for good: left running, it would close
  // the next transmission of the operator's when its text runs out, and a series would key
  // up again at its next repeat.
  if (beaconOnAir) EndBeacon(BeaconEnd::OperatorTxOff);
  controls_.GiveFocus(C::Memo1);
  streams_.PausePlayback();
  SetAll(controls_, {C::Button1, C::Button2, C::Button3, C::Button5, C::Button6}, false);
  SetAll(controls_, {C::Button4, C::Button8}, true);
  controls_.SetEnabled(C::Timer6, false);
  controls_.SetEnabled(C::Timer2, true);
  SetAll(controls_, {C::Recording1, C::Beaconing1, C::SetUp1}, true);
  streams_.StartCapture();
  // A Tx OFF in the middle of a tone element would otherwise leave the key line down, and a
  // transmitter keyed on it would go on sending a carrier. The key is released before PTT.
  ptt_.SetKeyLine(false);
  ptt_.SetPttLine(false);
}

void Transmitter::EndAfterFault() {
  if (!state_.TxActive) return;
  const std::string unsent = UnsentCharacters();
  if (!unsent.empty()) {
    controls_.SetSelection(Component::Memo1, 0, 0);
    controls_.InsertText(Component::Memo1, unsent);
    controls_.SetSelection(Component::Memo1, controls_.TextLength(Component::Memo1), 0);
  }
  // Their elements are in the text again; the next Tx ON starts from an empty queue anyway.
  state_.QueueCount = 0;
  takenCount_ = 0;
  // Tune Up On took Clear Tx Buf away; Tx OFF does not give it back.
  if (state_.TuneActive) controls_.SetEnabled(Component::Button7, true);
  state_.TuneActive = false;
  // A beacon cut short by a fault is not taken up again by itself: its text stays in the box.
  // A single beacon's stop goes with it, as when its text has gone out; a series goes on at
  // its next repeat.
  if (state_.BeaconActive) EndBeacon(BeaconEnd::TextSent);
  // Nor is a closing ident cut short by the fault the operator's Tx OFF.
  state_.BeaconClosing = false;
  TxOff();
}

void Transmitter::Button4Click() {
  TxOn();
}

void Transmitter::Button5Click() {
  TxOff();
}

void Transmitter::Button1Click() {
  using C = Component;
  controls_.SetEnabled(C::Button1, false);
  controls_.SetEnabled(C::Button2, true);
  SetAll(controls_, {C::Button3, C::Button4, C::Button5, C::Button6, C::Button7}, false);
  state_.TuneActive = true;
  state_.TuneBlockCount = 0;
  state_.PhaseCounter = 0.0f;
}

void Transmitter::Button2Click() {
  using C = Component;
  controls_.SetEnabled(C::Button1, true);
  controls_.SetEnabled(C::Button2, false);
  controls_.SetEnabled(C::Button3, true);
  controls_.SetEnabled(C::Button4, false);
  SetAll(controls_, {C::Button5, C::Button6, C::Button7}, true);
  controls_.GiveFocus(C::Memo1);
  state_.TuneActive = false;
}

void Transmitter::Button6Click() {
  if (state_.Callsign == kPlaceholderCallsign) {
    controls_.MessageBox(kStationTitle, kNoCallsign);
    return;
  }
  // An empty callsign (no configuration yet) still gives the call, with nothing between DE
  // and K.
  state_.TextScratch = "CQ CQ CQ DE ";
  state_.TextScratch += state_.Callsign;
  state_.TextScratch += " K";
  controls_.InsertText(Component::Memo1, state_.TextScratch);
}

void Transmitter::Button7Click() {
  // Elements already queued still go out; only the text not yet taken is dropped.
  controls_.Clear(Component::Memo1);
  controls_.GiveFocus(Component::Memo1);
}

void Transmitter::SendFile2Click() {
  const std::optional<std::string> path = controls_.ChooseFile(Component::OpenDialog1);
  if (!path) return;
  // The refill waits behind every handler on the window's thread, so no handler may take
  // more than a block's time: a file too long to ever be sent is refused before it is read,
  // and so is anything that is no file (a device would be read without end).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) {
    controls_.MessageBox(kStationTitle, "Cannot open file " + *path);
    return;
  }
  if (std::filesystem::file_size(*path, ec) > static_cast<std::uintmax_t>(kMaxSendFileBytes)) {
    controls_.MessageBox(kStationTitle, "File too large to send: " + *path +
                                            "\nThe transmit text takes at most " +
                                            std::to_string(kMaxSendFileBytes) + " characters.");
    return;
  }  // The text not yet sent is replaced only by a file that could be read; otherwise it stays,
  // and the operator is told why nothing changed.
  if (!controls_.LoadFromFile(Component::Memo1, *path)) {
    controls_.MessageBox(kStationTitle, "Cannot open file " + *path);
  }
}

}  // namespace tarnwick
