#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarnwick {

// An output file written under a temporary name in the folder of its final name and renamed
// into place only when it is complete, so a failed run never leaves a half-written file
// under the name the operator asked for (and never damages a file already there).
// Not committed means removed: by Discard, or when the object goes away.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file beside `target`. False, with Error() set, when it cannot.
  bool Open(const std::filesystem::path& target);
  // The open temporary file, for writers that take a file descriptor.
  int Descriptor() const { return fd_; }
  // Appends all `size` bytes. False, with Error() set, when they could not be written.
  bool Write(const void* bytes, std::size_t size);
  // Closes the temporary file and gives it the target's name, replacing what was there.
  // False, with Error() set and the temporary file removed, when that fails.
  bool Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

  // One sentence naming the target and the cause.
  const std::string& Error() const { return error_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  void Fail(int error);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace tarnwick
