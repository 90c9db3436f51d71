// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "transmitter/element_queue.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

void Transmitter::FetchNextCharacter() {
  // Select, read and cut the first character as one step: the operator may be typing
  // further on in the text.
  controls_.SetSelection(Component::Memo1, 0, 1);
  const std::string taken = controls_.SelectedText(Component::Memo1);
  controls_.CutSelection(Component::Memo1);
  // Typing goes on at the end of the text, behind what is still to be sent.
  controls_.SetSelection(Component::Memo1, controls_.TextLength(Component::Memo1), 0);

  if (!taken.empty()) {
    // Slot 0 is the element already sent: what a character adds to send starts above it.
    const int before = std::max(state_.QueueCount, 1);
    AppendGlyph(state_, static_cast<unsigned char>(taken[0]));
    const int elements = state_.QueueCount - before;
    if (elements > 0) {
      if (takenCount_ == static_cast<int>(taken_.size())) {
        std::move(taken_.begin() + 1, taken_.end(), taken_.begin());
        --takenCount_;
      }
      taken_[static_cast<std::size_t>(takenCount_++)] = Taken{taken[0], elements};
      recent_[static_cast<std::size_t>(recentEnd_++ % kRecentTaken)] = taken[0];
    }
    return;
  }
  // The text leaves the box while the last character's final columns are still queued. The
  // closing ident waits for them: started now, it would go out in the middle of the character,
  // and the columns left behind would follow the Morse or be cut off by the Tx OFF.
  if (state_.BeaconActive && state_.QueueCount == 0) {
    // The beacon's text has gone out: identify, and let the delayed Tx OFF end it.
    EndBeacon(BeaconEnd::TextSent);
    StartIdent();
    state_.BeaconClosing = true;
    controls_.SetEnabled(Component::Timer5, true);
  }
}

void Transmitter::EndBeacon(BeaconEnd end) {
  state_.BeaconActive = false;
  const bool repeatArmed = state_.BeaconEveryMinutes > 0 && state_.BeaconStartArmed;
  // A repeating beacon goes on at its next repeat when one repetition's text has gone out, and
  // its stop still ends the series. The operator's Tx OFF ends the series: the beacon's
  // repeats would otherwise key up again over whatever the operator does next.
  if (repeatArmed && end == BeaconEnd::TextSent) return;
  if (repeatArmed) {
    state_.BeaconStartArmed = false;
    controls_.Clear(Component::Edit11);
  }
  // A stop time still armed for the beacon would identify and switch off a later
  // transmission of the operator's: it goes, and the strip no longer shows it.
  if (!state_.BeaconStopArmed) return;
  state_.BeaconStopArmed = false;
  controls_.Clear(Component::Edit12);
}

std::string Transmitter::UnsentCharacters() const {
  // Slots 1 to QueueCount - 1 are still to be sent; they are the ends of the newest characters.
  int left = state_.QueueCount - 1;
  int first = takenCount_;
  while (left > 0 && first > 0) left -= taken_[static_cast<std::size_t>(--first)].elements;
  std::string unsent;
  for (int i = first; i < takenCount_; ++i) unsent += taken_[static_cast<std::size_t>(i)].code;
  return unsent;
}

std::string Transmitter::RecentlyTaken() const {
  std::string recent;
  for (std::int64_t i = std::max<std::int64_t>(0, recentEnd_ - kRecentTaken); i < recentEnd_; ++i) {
    recent += recent_[static_cast<std::size_t>(i % kRecentTaken)];
  }
  return recent;
}

}  // namespace tarnwick
