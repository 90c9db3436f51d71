#include <iostream>

#include "app/cli_commands.h"

namespace tarnwick::cli {

int RunHell(int, char**) {
  std::cerr << "tarnwick-cli: hell is not built yet\n";
  return 2;
}

}  // namespace tarnwick::cli
