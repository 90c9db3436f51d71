#include "transmitter/element_queue.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

void Transmitter::FetchNextCharacter() {
  // Select, read and cut the first character as one step: the operator may be typing
  // further on in the text, and the cut puts the character on the clipboard.
  controls_.SetSelection(Component::Memo1, 0, 1);
  const std::string taken = controls_.SelectedText(Component::Memo1);
  controls_.CutSelection(Component::Memo1);
  // Typing goes on at the end of the text, behind what is still to be sent.
  controls_.SetSelection(Component::Memo1, controls_.TextLength(Component::Memo1), 0);

  if (!taken.empty()) {
    AppendGlyph(state_, static_cast<unsigned char>(taken[0]));
    return;
  }
  if (state_.BeaconActive) {
    // The beacon's text has gone out: identify, and let the delayed Tx OFF end it.
    state_.BeaconStopArmed = false;
    state_.BeaconActive = false;
    StartIdent();
    controls_.SetEnabled(Component::Timer5, true);
  }
}

}  // namespace tarnwick
