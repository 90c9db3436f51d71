// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

namespace tarnwick {

inline constexpr int kMaxFftLength = 4096;

// In-place discrete Fourier transform with a positive exponent,
//   X[k] = sum over n of x[n] * exp(+2*pi*i*n*k/count),
// unnormalised, radix-2 decimation in time, in single precision.
// `count`: number of complex values, a power of two up to kMaxFftLength (the receiver uses
// 4096); any other count leaves the data untouched.
// The twiddle factors are the values of a single-precision recurrence (stepped through once
// and kept), not sines and cosines taken per factor, and no product is fused into an addition,
// so the rounding of every bin is the same on every machine that rounds single precision the
// same way, whatever the width of its vector units.
void RunFft(std::complex<float>* data, int count);

}  // namespace tarnwick
