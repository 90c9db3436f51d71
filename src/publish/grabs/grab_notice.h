// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tarnwick {

// What the operator is told of the grabs being saved, or not: an unattended station whose
// folder is full fails at every grab, each time at a new name, and a line for each would say
// nothing new. So the first grab that cannot be saved is told, then nothing while they keep
// failing, and the first one saved again is told with how many were not. The uploads and the
// grab command are told the same way, in their own words.
class GrabNotice {
 public:
  // The words of a fault ("Cannot save the pictures: " and why), of the first success after
  // faults ("The pictures are saved again") and of what the grabs missed ("could not be saved").
  struct Words {
    std::string fault = "Cannot save the pictures: ";
    std::string again = "The pictures are saved again";
    std::string missed = "could not be saved";
  };
  GrabNotice() = default;
  explicit GrabNotice(Words words) : words_(std::move(words)) {}

  struct Word {
    std::string text;         // empty: nothing to say
    bool firstFault = false;  // the first fault of the run: worth a box, not only a line
  };
  // What to say now that a grab is over (`error` empty when it was saved).
  Word Over(const std::string& error);

 private:
  Words words_;
  int faults_ = 0;   // runs of failures so far
  int failing_ = 0;  // grabs not saved in the present run of failures
};

}  // namespace tarnwick
