// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarnwick {

// An output file written under a temporary name in the folder of its final name and renamed
// into place only when it is complete, so a failed run never leaves a half-written file
// under the name the operator asked for (and never damages a file already there).
// Not committed means removed: by Discard, or when the object goes away.
//
// A name is followed to what it stands for: a symbolic link to the file it names (the link
// stays), and a FIFO, a terminal or any other device is written directly, as a shell
// redirection would; such a node is never replaced or removed. The name "-" is the standard
// output, written directly whatever it is (a pipe, a terminal, a file the shell opened).
class ReplacingFile {
 public:
  // What a name may stand for. A tool's output may be a FIFO or a device, written in place;
  // the station's own files are only ever regular files, and anything else under their names
  // is refused without being opened: a FIFO would hold the window until a reader came, and a
  // device would have the file written over its first bytes.
  enum class Target { FileOrDevice, RegularFileOnly };

  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file beside `target` (or opens the device `target` names, when
  // `accepted` allows one). False, with Error() set, when it cannot.
  bool Open(const std::filesystem::path& target, Target accepted = Target::FileOrDevice);
  // The open temporary file (or device), for writers that take a file descriptor.
  int Descriptor() const { return fd_; }
  // Appends all `size` bytes. False, with Error() set, when they could not be written.
  bool Write(const void* bytes, std::size_t size);
  // Closes the temporary file and gives it the target's name, replacing what was there (a
  // device is only closed). False, with Error() set and the temporary file removed, when that
  // fails.
  bool Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

  // One sentence naming the target and the cause.
  const std::string& Error() const { return error_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  void Fail(int error);

  bool OpenDevice();
  bool OpenStandardOutput();

  std::filesystem::path target_;       // the name the operator gave
  std::filesystem::path destination_;  // the file it stands for, replaced by the rename
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool direct_ = false;  // a device or FIFO, written in place
  std::string error_;
};

// Whether two names stand for one existing file (through links, "..", hard links): an output
// that is one of its command's inputs would be destroyed before it is read.
bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// The refusal of an output that names its own input.
std::string SameFileError(const std::filesystem::path& input, const std::filesystem::path& output);

}  // namespace tarnwick
