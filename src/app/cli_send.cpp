#include <iostream>

#include "app/cli_commands.h"

namespace tarnwick::cli {

int RunSend(int, char**) {
  std::cerr << "tarnwick-cli: send is not built yet\n";
  return 2;
}

}  // namespace tarnwick::cli
