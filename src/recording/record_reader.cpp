// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/record_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "receiver/spectrum_record_bytes.h"

namespace tarnwick {

bool RecordReader::ReadNext(SpectrumRowArray& rows) {
  if (position_ >= bytes_.size()) return false;
  const std::size_t count = std::min<std::size_t>(kSpectrumRecordBytes, bytes_.size() - position_);
  const unsigned char* record = bytes_.data() + position_;
  position_ += count;
  if (count == kSpectrumRecordBytes && std::endian::native == std::endian::little) {
    // The file's byte order is the machine's: the record is the 256 floats as they stand.
    std::memcpy(rows.data(), record, kSpectrumRecordBytes);
    return true;
  }
  for (std::size_t r = 0; r * 4 < count; ++r) {
    // Each value is little-endian in the file; a value cut short keeps its missing high bytes.
    auto bits = std::bit_cast<std::uint32_t>(rows[r]);
    for (std::size_t b = 0; b < 4 && 4 * r + b < count; ++b) {
      bits &= ~(std::uint32_t{0xFF} << (8 * b));
      bits |= std::uint32_t{record[4 * r + b]} << (8 * b);
    }
    rows[r] = std::bit_cast<float>(bits);
  }
  return true;
}

}  // namespace tarnwick
