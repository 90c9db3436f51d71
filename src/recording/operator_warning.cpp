#include "recording/operator_warning.h"

#include <iostream>
#include <string>

namespace tarnwick {

void WarnOperator(Controls& controls, std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  std::cerr << "tarnwick: " << line << "\n";
  controls.MessageBox(kStationTitle, text);
}

}  // namespace tarnwick
