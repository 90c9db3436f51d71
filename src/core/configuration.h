#pragma once

#include <filesystem>
#include <string>

namespace tarnwick {

inline constexpr const char* kConfigurationFileName = "QUAMBIX.INI";
inline constexpr std::size_t kCallsignMaxLength = 14;
inline constexpr std::size_t kPortNameMaxLength = 4;

// The first two words of the configuration text. A value the text does not hold stays empty.
struct ConfigurationWords {
  std::string callsign;
  std::string port;
  int count = 0;  // how many of the two words were found
};

// Splits the text at white space (spaces, tabs, line breaks, form and vertical feeds,
// carriage returns) and takes the first two words. A word longer than its field is cut to
// the field's length, so a hand-edited file can never overrun it.
ConfigurationWords ParseConfiguration(const std::string& text);

// Reads the whole file; false when it does not exist or cannot be read.
bool ReadTextFile(const std::filesystem::path& path, std::string& text);

}  // namespace tarnwick
