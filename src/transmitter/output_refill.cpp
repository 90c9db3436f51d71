// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <string_view>

#include "transmitter/block_synthesis.h"
#include "transmitter/element_queue.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

void Transmitter::RefillOutputBlock(int index) {
  if (index != 0 && index != 1) return;
  ShowQueuePosition();
  streams_.PreparePlaybackBuffer(index);
  const BlockOutcome outcome = BuildNextBlock(state_, streams_.PlaybackBuffer(index));
  // The key line changes when a block is built, while the other buffer is still playing, so
  // it leads the audio it belongs to by about one block.
  if (outcome.source == BlockSource::Queue && ptt_.KeyLineFollowsElements()) {
    ptt_.SetKeyLine(outcome.toneElement);
  }
  if (outcome.tuneEnded) ShowTuneEnded();
  if (outcome.identEnded) ShowIdentEnded();
  streams_.QueuePlaybackBuffer(index);
  if (state_.QueueCount <= kFetchThreshold) FetchNextCharacter();
}

void Transmitter::ShowQueuePosition() {
  // The count before this block takes its element: 1 while the last element goes out.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, state_.QueueCount).ptr;
  controls_.Clear(Component::Edit1);
  controls_.InsertText(Component::Edit1, std::string_view(digits, end - digits));
}

void Transmitter::ShowTuneEnded() {
  // The same states as Tune Up Off.
  controls_.SetEnabled(Component::Button1, true);
  controls_.SetEnabled(Component::Button2, false);
  controls_.SetEnabled(Component::Button3, true);
  controls_.SetEnabled(Component::Button4, false);
  controls_.SetEnabled(Component::Button5, true);
  controls_.SetEnabled(Component::Button6, true);
  controls_.SetEnabled(Component::Button7, true);
  controls_.GiveFocus(Component::Memo1);
}

void Transmitter::ShowIdentEnded() {
  controls_.SetEnabled(Component::Button3, true);
  controls_.SetEnabled(Component::Button1, true);
  controls_.SetEnabled(Component::Button5, true);
  controls_.SetEnabled(Component::Button6, true);
  controls_.SetEnabled(Component::Button7, true);
  controls_.GiveFocus(Component::Memo1);
}

}  // namespace tarnwick
