// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/operator_warning.h"

namespace tarnwick {

void WarnOperator(Controls& controls, std::string_view text) {
  // The box leaves its own line on stderr.
  controls.MessageBox(kStationTitle, text);
}

}  // namespace tarnwick
