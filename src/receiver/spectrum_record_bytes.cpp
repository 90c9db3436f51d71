// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/spectrum_record_bytes.h"

#include <bit>
#include <cstdint>

namespace tarnwick {

void EncodeSpectrumRecord(const SpectrumRowArray& rows, SpectrumRecordBytes& bytes) {
  for (int r = 0; r < kRowCount; ++r) {
    const auto bits = std::bit_cast<std::uint32_t>(rows[r]);
    for (int b = 0; b < 4; ++b) bytes[4 * r + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

void DecodeSpectrumRecord(const SpectrumRecordBytes& bytes, SpectrumRowArray& rows) {
  for (int r = 0; r < kRowCount; ++r) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= std::uint32_t{bytes[4 * r + b]} << (8 * b);
    rows[r] = std::bit_cast<float>(bits);
  }
}

}  // namespace tarnwick
