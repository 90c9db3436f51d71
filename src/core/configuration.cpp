#include "core/configuration.h"

#include <fstream>
#include <iterator>

namespace tarnwick {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

ConfigurationWords ParseConfiguration(const std::string& text) {
  ConfigurationWords words;
  std::size_t i = 0;
  while (words.count < 2) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    std::string word = text.substr(start, i - start);
    if (words.count == 0) {
      words.callsign = word.substr(0, kCallsignMaxLength);
    } else {
      words.port = word.substr(0, kPortNameMaxLength);
    }
    ++words.count;
  }
  return words;
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace tarnwick
