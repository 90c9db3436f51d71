// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "receiver/spectrum_record_bytes.h"

namespace tarnwick {

// The most of a recording either picture reads: 521 columns of 14 records.
inline constexpr std::size_t kMaxRecordingBytes =
    static_cast<std::size_t>(kMaxSpectrumRecords) * kSpectrumRecordBytes;

// Reads the recording open as `fd` from its start, in one go, into `bytes`: the whole file as
// it stands now, up to kMaxRecordingBytes. A read that fails ends it early with what came
// before; the result is then false. `bytes` keeps its storage from one call to the next.
bool LoadRecording(int fd, std::vector<unsigned char>& bytes);

// The same from a named file, for a recording brought in from elsewhere: false, with `error`
// one sentence, when it is missing, unreadable, empty or not a whole number of records.
bool LoadRecordingFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                       std::string& error);

}  // namespace tarnwick
