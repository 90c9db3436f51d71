// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/cli/cli_support.h"

#include <charconv>

#include "receiver/receiver_settings.h"

namespace tarnwick::cli {

// Reads options whose value is a whole number. Each Take function looks at argv[i] and returns 0,
// changing nothing, when the word is not its own. Otherwise it steps `i` onto the value, so that
// the caller's loop increment then leaves both words behind, and checks it through ParseSetting. A
// refused value leaves the target as it was.
bool ParseSetting(std::string_view text, int low, int high, int& value) {
  int parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  // from_chars stops at the first character that does not fit, so `stop != end` refuses "12x".
  // Empty text, " 12" and "+5" fail through `error`, as it skips no blanks and takes no plus sign.
  if (error != std::errc() || stop != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

int TakeShadingOption(int argc, char** argv, int& i, int& sensitivity, int& threshold,
                      std::string& error) {
  const std::string_view arg = argv[i];
  const bool isSensitivity = arg == "--sensitivity";
  if (!isSensitivity && arg != "--threshold") return 0;
  if (i + 1 >= argc) {
    error = std::string(arg) + " needs a value";
    return -1;
  }
  // With "--threshold 20" at i = 2, `i` becomes 3 here and the caller's loop goes on at 4.
  const std::string_view value = argv[++i];
  const bool ok = isSensitivity ? ParseSetting(value, kMinSensitivity, kMaxSensitivity, sensitivity)
                                : ParseSetting(value, kMinThreshold, kMaxThreshold, threshold);
  if (!ok) {
    error = isSensitivity ? "--sensitivity must be a whole number from 1 to 100, not '"
                          : "--threshold must be a whole number from 0 to 100, not '";
    error += std::string(value) + "'";
    return -1;
  }
  return 1;
}

int TakeChannelOption(int argc, char** argv, int& i, int& channel, std::string& error) {
  if (std::string_view(argv[i]) != "--channel") return 0;
  if (i + 1 >= argc) {
    error = "--channel needs a value";
    return -1;
  }
  const std::string_view value = argv[++i];
  // libsndfile's own bound on a file's channels.
  if (!ParseSetting(value, 1, 1024, channel)) {
    error = "--channel needs a channel's number from 1, not '" + std::string(value) + "'";
    return -1;
  }
  return 1;
}

}  // namespace tarnwick::cli
