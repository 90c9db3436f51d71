// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_notice.h"

namespace tarnwick {

// Turns each grab's result into a message only when a run of failures begins or ends; failing_
// counts within the run, faults_ the runs themselves.
GrabNotice::Word GrabNotice::Over(const std::string& error) {
  if (!error.empty()) {
    if (failing_++ > 0) return {};
    return Word{words_.fault + error, ++faults_ == 1};
  }
  if (failing_ == 0) return {};
  const int missed = failing_;
  failing_ = 0;
  return Word{words_.again + " (" + std::to_string(missed) + (missed == 1 ? " grab " : " grabs ") +
              words_.missed + ")"};
}

}  // namespace tarnwick
