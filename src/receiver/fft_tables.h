// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>

#include "receiver/fft.h"

namespace tarnwick {

inline constexpr int kMaxFftBits = std::countr_zero(static_cast<unsigned>(kMaxFftLength));
static_assert((1 << kMaxFftBits) == kMaxFftLength);

// What every transform reads and none changes, worked out once for the whole program.
// Plain arrays: the builds of the transform for other processors read them through pointers
// and call nothing of the standard library (see fft_kernel.h).
struct FftTables {
  // The twiddles of the stage that joins halves of h values sit at [h, 2h): the values the
  // recurrence steps through, starting from exactly 1 at every stage.
  float twiddleRe[kMaxFftLength];
  float twiddleIm[kMaxFftLength];
  // Every index with its kMaxFftBits bits in reverse order; shifted right, the same for any
  // shorter power of two.
  std::uint16_t reversed[kMaxFftLength];
};

const FftTables& SharedFftTables();

}  // namespace tarnwick
