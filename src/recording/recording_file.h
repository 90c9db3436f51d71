// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "receiver/spectrum_record_bytes.h"

namespace tarnwick {

// The one recording file of the station, in its folder.
inline constexpr std::string_view kRecordingFileName = "store.dat";

// The recording as it is written: one 1024-byte record after another, each handed to the
// system the moment it is made, so a station killed mid-recording keeps every record written.
//
// Only one writer at a time: the file is held under an advisory lock while it is open, so a
// second station started in the same folder cannot write into it as well. Taking the lock
// comes before anything is changed, so a refused writer leaves the file as it found it.
class RecordingFile {
 public:
  enum class OpenOutcome {
    Opened,
    Busy,    // another writer holds the file
    Failed,  // it cannot be created or opened; Error() says why
  };

  RecordingFile() = default;
  ~RecordingFile() { Close(); }
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Opens `path` for writing, creating it when missing, and takes the writer's lock. The
  // contents stay as they are until StartOver. A name that stands for anything but a regular
  // file (a FIFO, a device, a folder) is refused, without being opened and without waiting.
  OpenOutcome Open(const std::filesystem::path& path);
  // Empties the file: the recording starts again at record 0.
  bool StartOver();
  // Writes one whole record after the records before it. A record that cannot be written
  // whole (a full disk) is cut off again, so the file stays a whole number of records; the
  // result is then false and Error() says why.
  bool Append(const SpectrumRecordBytes& record);
  // Closes the file and gives up the lock. False when the system reports that what was
  // written did not reach the file.
  bool Close();

  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t RecordsWritten() const { return records_; }
  // The cause of the last failure, as the system names it.
  const std::string& Error() const { return error_; }

 private:
  OpenOutcome NotARegularFile();
  bool Fail(int error);

  int fd_ = -1;
  std::int64_t records_ = 0;
  std::string error_;
};

}  // namespace tarnwick
