// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>

#include "state/station_state.h"

namespace tarnwick {

// Reads the records of a recording held in memory one after another, as the viewer's
// pictures take them. A read past the end delivers nothing and leaves the buffer as it was,
// still holding the last record read: the pictures of a short recording repeat its last
// record where they run past the end. A part-record at the end (from a file written by other
// means) replaces only the bytes it has.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  // Reads the next record into `rows`; false when there was nothing left to read.
  bool ReadNext(SpectrumRowArray& rows);

 private:
  std::span<const unsigned char> bytes_;
  std::size_t position_ = 0;
};

}  // namespace tarnwick
