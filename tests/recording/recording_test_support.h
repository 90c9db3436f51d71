// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "receiver/spectrum_record_bytes.h"
#include "state/station_state.h"

namespace tarnwick::testing {

// A recording made up by a test: record i holds Value(i, row) in each of its rows.
using RecordValue = std::function<float(int record, int row)>;

inline std::vector<SpectrumRowArray> MakeRecords(int count, const RecordValue& value) {
  std::vector<SpectrumRowArray> records(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < kRowCount; ++r) records[static_cast<std::size_t>(i)][r] = value(i, r);
  }
  return records;
}

// The records as the recording file holds them.
inline std::vector<unsigned char> FileBytesOf(const std::vector<SpectrumRowArray>& records) {
  std::vector<unsigned char> bytes;
  SpectrumRecordBytes one{};
  for (const SpectrumRowArray& r : records) {
    EncodeSpectrumRecord(r, one);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

inline bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

// The records of a recording file; a part-record at the end is left out.
inline std::vector<SpectrumRowArray> RecordsOfFile(const std::filesystem::path& path) {
  const std::vector<unsigned char> bytes = ReadBytes(path);
  std::vector<SpectrumRowArray> records(bytes.size() / kSpectrumRecordBytes);
  SpectrumRecordBytes one{};
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kSpectrumRecordBytes),
                kSpectrumRecordBytes, one.begin());
    DecodeSpectrumRecord(one, records[i]);
  }
  return records;
}

}  // namespace tarnwick::testing
