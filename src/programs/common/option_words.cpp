// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/option_words.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarnwick::app {

// Handles command words and output names ahead of a command's own work. SplitOptionWords turns
// "--name=value" into two words, and AsksForHelp looks for a request for help; both stop seeing
// options at "--". OutputNameFits judges an output's name, and WrongExtensionError words the
// refusal when it does not fit. The functions keep no state between calls.
OptionWords SplitOptionWords(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> switches) {
  OptionWords out;
  out.words.reserve(static_cast<std::size_t>(argc));
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    const std::size_t equals = word.find('=');
    // After "--" a word is what it says: a text to send may well read "--a=b".
    if (optionsEnded || !word.starts_with("--") || equals == std::string_view::npos ||
        equals == 2) {
      // The word "--" has no '=' and so comes through here to set the flag. "--=x" stays whole
      // too, as its '=' at 2 leaves no name after the dashes.
      optionsEnded = optionsEnded || word == "--";
      out.words.emplace_back(word);
      continue;
    }
    // Only the first '=' divides: "--text=a=b" has it at 6 and gives "--text" and "a=b".
    const std::string_view name = word.substr(0, equals);
    if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
      // The words split so far stay in `out`, so a caller has to look at `error` before using
      // them.
      out.error = std::string(name) + " takes no value";
      return out;
    }
    out.words.emplace_back(name);
    out.words.emplace_back(word.substr(equals + 1));
  }
  return out;
}

bool AsksForHelp(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") return false;
    if (word == "--help" || word == "-h") return true;
  }
  return false;
}

bool OutputNameFits(std::string_view path, std::string_view extension) {
  if (path == kStandardStream) return true;
  // The extension comes with its dot, so `extension` needs one too. A bare ".png" counts as a name
  // without any and gives an empty string.
  const std::string given = std::filesystem::path(path).extension().string();
  const bool same = std::equal(given.begin(), given.end(), extension.begin(), extension.end(),
                               [](char a, char b) {
                                 // tolower is undefined for negative values, which bytes beyond
                                 // ASCII can be where char is signed.
                                 return std::tolower(static_cast<unsigned char>(a)) ==
                                        std::tolower(static_cast<unsigned char>(b));
                               });
  if (!given.empty() && same) return true;
  std::error_code ec;
  const auto status = std::filesystem::status(std::filesystem::path(path), ec);
  // status follows symbolic links, so a link to a FIFO passes. A missing name, a regular file and
  // a directory do not.
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

std::string WrongExtensionError(std::string_view path, std::string_view kind,
                                std::string_view extension) {
  return std::string(path) + " is not a name for the " + std::string(kind) +
         " written; give it the extension " + std::string(extension);
}

}  // namespace tarnwick::app
