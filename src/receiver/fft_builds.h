// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <span>
#include <string_view>

namespace tarnwick {

// The transform is compiled more than once from the same source (fft_kernel.h): a portable
// build that any processor of the architecture runs, and on x86-64 a build for processors
// with AVX2, whose wider vectors take twice as many butterflies at a time. Neither build fuses
// a product into an addition, so both give the same bits; RunFft takes the fastest build this
// processor can run, chosen once.
struct FftBuild {
  std::string_view name;
  void (*run)(std::complex<float>* data, int count);
  bool runsHere;  // whether this processor has what the build needs
};

// Every build in this program, the portable one first.
std::span<const FftBuild> FftBuilds();

// The name of the build RunFft uses on this processor.
std::string_view FftBuildInUse();

namespace fft_portable {
void RunFft(std::complex<float>* data, int count);
}
namespace fft_avx2 {
void RunFft(std::complex<float>* data, int count);
}

}  // namespace tarnwick
