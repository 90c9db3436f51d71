// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/replacing_file.h"
#include "controls/key_press.h"

namespace tarnwick {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr std::string_view kNoPort = "NONE";
constexpr std::string_view kPortItems[] = {"COM1", "COM2", "COM3", "COM4", "NONE"};

}  // namespace

void ConfigurationScanner::Feed(std::string_view piece) {
  for (char c : piece) {
    if (Done()) return;
    if (IsBlank(c)) {
      if (inWord_) ++words_.count;
      inWord_ = false;
      continue;
    }
    inWord_ = true;
    std::string& word = words_.count == 0 ? words_.callsign : words_.port;
    const std::size_t room = words_.count == 0 ? kCallsignMaxLength : kPortNameMaxLength + 1;
    if (word.size() < room) word += c;
  }
}

ConfigurationWords ConfigurationScanner::Finish() const {
  ConfigurationWords words = words_;
  // The end of the text ends a word as white space does.
  if (inWord_ && !Done()) ++words.count;
  return words;
}

ConfigurationWords ParseConfiguration(std::string_view text) {
  ConfigurationScanner scanner;
  scanner.Feed(text);
  return scanner.Finish();
}

bool ReadConfigurationWords(const std::filesystem::path& path, ConfigurationWords& words) {
  // Only a regular file is read, and nothing else under the name is even opened: a FIFO's
  // writer would take the opening for a reader come, and opening a serial device raises its
  // lines. Opened without waiting, so a FIFO swapped in meanwhile cannot hold up the window.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  ConfigurationScanner scanner;
  std::array<char, 256> buffer{};
  bool failed = false;
  while (!scanner.Done()) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (got == 0) break;
    scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  close(fd);
  if (failed) return false;
  words = scanner.Finish();
  return true;
}

bool CallsignOfBox(std::string_view box, std::string& callsign) {
  const auto first = std::find_if_not(box.begin(), box.end(), IsBlank);
  const auto last = std::find_if_not(box.rbegin(), box.rend(), IsBlank).base();
  const std::string_view word = first < last ? std::string_view(first, last) : std::string_view();
  if (word.size() > kCallsignMaxLength) return false;
  if (std::any_of(word.begin(), word.end(), IsBlank)) return false;
  callsign = CallsignInCapitals(word);
  return true;
}

std::string CallsignInCapitals(std::string_view callsign) {
  std::string capitals(callsign);
  for (char& c : capitals) c = UpperCaseKey(c);
  return capitals;
}

std::string ConfigurationText(std::string_view callsign, std::string_view port) {
  // The empty box has always been stored with two spaces before the port.
  if (callsign.empty()) return std::string(kPlaceholderCallsign) + "  " + std::string(port);
  return std::string(callsign) + " " + std::string(port);
}

std::string_view PortOfItem(int item) {
  if (item < 0 || item >= static_cast<int>(std::size(kPortItems))) return kNoPort;
  return kPortItems[item];
}

bool WriteConfigurationFile(const std::filesystem::path& path, std::string_view text,
                            std::string& error) {
  ReplacingFile file;
  if (!file.Open(path, ReplacingFile::Target::RegularFileOnly) ||
      !file.Write(text.data(), text.size()) || !file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
