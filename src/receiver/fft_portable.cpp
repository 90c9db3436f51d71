// SPDX-License-Identifier: GPL-3.0-or-later
// The transform for any processor of the architecture the program is built for.
#include "receiver/fft_builds.h"
#include "receiver/fft_kernel.h"

namespace tarnwick::fft_portable {

void RunFft(std::complex<float>* data, int count) {
  TransformInPlace(data, count, SharedFftTables());
}

}  // namespace tarnwick::fft_portable
