// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/fake_controls.h"

namespace tarnwick::testing {

std::optional<std::string> FakeControls::ChooseFile(Component) {
  if (fileChoices_.empty()) return std::nullopt;
  std::optional<std::string> choice = fileChoices_.front();
  fileChoices_.pop_front();
  return choice;
}

}  // namespace tarnwick::testing
