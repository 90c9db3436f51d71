#include <iostream>

#include "app/cli_commands.h"

namespace tarnwick::cli {

int RunRecord(int, char**) {
  std::cerr << "tarnwick-cli: record is not built yet\n";
  return 2;
}

}  // namespace tarnwick::cli
