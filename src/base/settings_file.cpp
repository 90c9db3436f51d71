// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/replacing_file.h"
#include "base/shown_value.h"

namespace tarnwick {

namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string Describe(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

}  // namespace

SettingsFile SettingsFile::Parse(std::string_view text) {
  SettingsFile settings;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line{std::string(raw), {}};
    const std::string_view content = Trim(raw);
    if (!content.empty() && content.front() != '#') {
      const std::size_t equals = content.find('=');
      const std::string_view key =
          equals == std::string_view::npos ? std::string_view{} : Trim(content.substr(0, equals));
      if (IsKey(key)) {
        line.key = std::string(key);
      } else {
        settings.problems_.push_back("line " + std::to_string(number) + ": \"" +
                                     ShownValue(content) + "\" is not a setting (key = value)");
      }
    }
    settings.lines_.push_back(std::move(line));
  }
  return settings;
}

std::optional<std::string> SettingsFile::Get(std::string_view key) const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->key != key) continue;
    const std::string_view text = it->text;
    return std::string(Trim(text.substr(text.find('=') + 1)));
  }
  return std::nullopt;
}

bool SettingsFile::Set(std::string_view key, std::string_view value) {
  if (!IsKey(key) || value.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string text = std::string(key) + " = " + std::string(Trim(value));
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->key == key) {
      it->text = std::move(text);
      return true;
    }
  }
  lines_.push_back(Line{std::move(text), std::string(key)});
  return true;
}

void SettingsFile::Remove(std::string_view key) {
  std::erase_if(lines_, [key](const Line& line) { return line.key == key; });
}

std::string SettingsFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + "\n";
  return text;
}

bool ReadSettingsFile(const std::filesystem::path& path, SettingsFile& settings,
                      std::string& error) {
  // Opened without waiting, so a FIFO under the name cannot hold up the station.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      settings = SettingsFile{};
      return true;
    }
    error = Describe(path, errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = path.string() + ": not a regular file";
    return false;
  }
  // A settings file is a few hundred bytes; a huge one is a mistake, not settings.
  constexpr std::size_t kLargest = 1 << 20;
  std::string text;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = Describe(path, errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
    if (text.size() > kLargest) {
      error = path.string() + ": larger than a settings file can be (1 MiB)";
      close(fd);
      return false;
    }
  }
  close(fd);
  settings = SettingsFile::Parse(text);
  return true;
}

bool WriteSettingsFile(const std::filesystem::path& path, const SettingsFile& settings,
                       std::string& error) {
  const std::string text = settings.Text();
  ReplacingFile file;
  if (!file.Open(path, ReplacingFile::Target::RegularFileOnly) ||
      !file.Write(text.data(), text.size()) || !file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
