// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// sox, the yardstick of the station's own conversion of a recording: `sox IN -r 11025 -c 1 -b
// 16 OUT`, as an operator converted recordings for the station before it read them itself.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarnwick::testing {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// Empty when sox is there to run, else why a test that needs it cannot run: skipped, or, in
// CI, which installs it, failed.
inline std::string SoxMissing() {
  if (std::system("sox --version >/dev/null 2>&1") == 0) return {};
  return "sox is not installed, so there is no conversion to compare with";
}

// Converts `in` to 16-bit mono at 11025 samples/s in `out` as sox does by default; false when
// sox fails.
inline bool SoxToStationFormat(const std::filesystem::path& in, const std::filesystem::path& out) {
  const std::string command =
      "sox '" + in.string() + "' -r 11025 -c 1 -b 16 '" + out.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarnwick::testing
