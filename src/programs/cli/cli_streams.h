// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::cli {

// The standard streams as the files of a command, named "-" as sox names them.

// The file a command reads for the name it was given: the name itself, or, for "-", a copy of
// the standard input kept in a temporary file until this goes away. The readers need the whole
// file, its length before the first block, where a pipe hands over each byte once.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False, with `error` set, when the standard input cannot be copied.
  bool Open(const std::string& name, std::string& error);
  const std::string& Path() const { return path_; }
  // A sentence about the file with the copy's name put back as the operator knows it: "-" in a
  // command to paste into the shell, "the standard input" elsewhere.
  std::string Shown(std::string sentence) const;

 private:
  std::string path_;
  std::string copy_;  // the temporary copy of the standard input, if one was made
};

// The refusal of "-" as an input while the standard input is a terminal, where nobody types a
// binary file; empty when the input may be read.
std::string TerminalInputError(std::string_view name, std::string_view kind);

// The refusal of "-" as an output while the standard output is a terminal, where a binary
// file would only scramble the screen; empty when the output may be written.
std::string TerminalOutputError(std::string_view name, std::string_view kind);

}  // namespace tarnwick::cli
