// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/cli/cli_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "programs/common/option_words.h"

namespace tarnwick::cli {

namespace {

// Lets a command treat "-" like any file name. InputFile::Open copies the standard input into a
// temporary file and offers that path, the destructor removes the copy, and Shown takes its name
// out of messages again. The two terminal checks stand apart from InputFile and answer with a
// refusal sentence or an empty string. The input check belongs before Open, whose read would
// otherwise wait for the keyboard.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty `what` is found at every position, so the loop would insert `with` without end.
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    // A pipe or a nearly full disk may take fewer bytes than offered: if 4096 of 65536 go out, the
    // loop comes round with the other 61440.
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

InputFile::~InputFile() {
  if (!copy_.empty()) ::unlink(copy_.c_str());
}

bool InputFile::Open(const std::string& name, std::string& error) {
  if (name != app::kStandardStream) {
    path_ = name;
    return true;
  }
  const std::string keeping = "cannot keep the standard input in " + TemporaryFolder() + ": ";
  std::string pattern = TemporaryFolder() + "/tarnwick-cli-input-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = keeping + std::strerror(errno);
    return false;
  }
  // Recorded before the first read, so that the destructor also removes the copy when a later step
  // fails.
  copy_ = pattern;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::string("cannot read the standard input: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    if (!WriteAll(fd, buffer, static_cast<std::size_t>(got))) {
      // The message is made before close, which may change errno.
      error = keeping + std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  // Some file systems report a failed write only at close, so the path is given out only after it
  // succeeds.
  if (::close(fd) != 0) {
    error = keeping + std::strerror(errno);
    return false;
  }
  path_ = copy_;
  return true;
}

std::string InputFile::Shown(std::string sentence) const {
  if (copy_.empty()) return sentence;
  // The sox line that converts a file quotes its name as one word of the shell.
  ReplaceAll(sentence, "'" + copy_ + "'", "-");
  // This has to come second: run first, it would leave 'the standard input' in quotes inside the
  // sox command.
  ReplaceAll(sentence, copy_, "the standard input");
  return sentence;
}

std::string TerminalInputError(std::string_view name, std::string_view kind) {
  if (name != app::kStandardStream || ::isatty(STDIN_FILENO) == 0) return {};
  return "the standard input is a terminal, where nobody types a " + std::string(kind) +
         ": give it one (< in) or a pipe";
}

std::string TerminalOutputError(std::string_view name, std::string_view kind) {
  if (name != app::kStandardStream || ::isatty(STDOUT_FILENO) == 0) return {};
  return "the standard output is a terminal, which cannot show a " + std::string(kind) +
         ": send it into a file (> out) or a pipe";
}

}  // namespace tarnwick::cli
