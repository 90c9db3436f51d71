// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/handler_guard.h"

#include <exception>
#include <string>

namespace tarnwick {

void RunGuarded(Controls& controls, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ReportEscapedError(controls, e.what());
  } catch (...) {
    ReportEscapedError(controls, "an unknown error");
  }
}

void ReportEscapedError(Controls& controls, const char* what) {
  const std::string text = std::string("The last action was stopped by an error: ") + what +
                           "\nThe station goes on. Check the transmitter.";
  // Nothing may leave here either. The box writes its line on stderr before it is shown.
  try {
    controls.MessageBox(kStationTitle, text);
  } catch (...) {
  }
}

}  // namespace tarnwick
