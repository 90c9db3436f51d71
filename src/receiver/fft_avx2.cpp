// SPDX-License-Identifier: GPL-3.0-or-later
// The transform for x86-64 processors with AVX2, compiled with -mavx2 and never with -mfma:
// the same source as the portable build, its butterflies eight to a vector instead of four.
#include "receiver/fft_builds.h"
#include "receiver/fft_kernel.h"

namespace tarnwick::fft_avx2 {

void RunFft(std::complex<float>* data, int count) {
  TransformInPlace(data, count, SharedFftTables());
}

}  // namespace tarnwick::fft_avx2
