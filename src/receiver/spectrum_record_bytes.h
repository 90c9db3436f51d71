// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "state/station_state.h"

namespace tarnwick {

// One block's spectrum rows as the recording file holds them: 256 single-precision values,
// little-endian, row 0 first, 1024 bytes, no header.
inline constexpr int kSpectrumRecordBytes = kRowCount * 4;
// A recording ends by itself after this many records: 521 picture columns of 14 blocks.
inline constexpr int kMaxSpectrumRecords = 7294;

using SpectrumRecordBytes = std::array<unsigned char, kSpectrumRecordBytes>;

void EncodeSpectrumRecord(const SpectrumRowArray& rows, SpectrumRecordBytes& bytes);
void DecodeSpectrumRecord(const SpectrumRecordBytes& bytes, SpectrumRowArray& rows);

}  // namespace tarnwick
