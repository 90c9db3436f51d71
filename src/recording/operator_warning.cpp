#include "recording/operator_warning.h"

#include <iostream>
#include <string>

namespace tarnwick {

void WarnOperator(Controls& controls, std::string_view text) {
  // The box's lines joined into one: "Cannot Record - store.dat cannot be created: ...".
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      line += " - ";
    } else {
      line += c;
    }
  }
  std::cerr << "tarnwick: " << line << "\n";
  controls.MessageBox(kStationTitle, text);
}

}  // namespace tarnwick
