#include "receiver/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Signal = std::vector<std::complex<float>>;

// The transform the FFT must equal, evaluated directly in double precision:
// X[k] = sum x[n] exp(+2 pi i n k / N).
std::vector<std::complex<double>> ReferenceDft(const Signal& x) {
  const auto n = static_cast<long>(x.size());
  std::vector<std::complex<double>> out(x.size());
  for (long k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (long i = 0; i < n; ++i) {
      const double angle = 2 * std::numbers::pi * static_cast<double>((i * k) % n) / n;
      sum += std::complex<double>(x[i]) * std::polar(1.0, angle);
    }
    out[k] = sum;
  }
  return out;
}

Signal RealTone(int n, double cyclesPerBlock, double amplitude) {
  Signal x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * cyclesPerBlock * i / n));
  }
  return x;
}

Signal ComplexTone(int n, int bin) {
  Signal x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = std::polar(1000.0f, static_cast<float>(2 * std::numbers::pi * bin * i / n));
  }
  return x;
}

Signal RandomSignal(int n, bool complex, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> sample(-32768.0f, 32767.0f);
  Signal x(n);
  for (auto& v : x) v = {sample(random), complex ? sample(random) : 0.0f};
  return x;
}

struct FftCase {
  std::string name;
  Signal input;
};
void PrintTo(const FftCase& c, std::ostream* os) {
  *os << c.name;
}

class FftAgainstDft : public ::testing::TestWithParam<FftCase> {};

TEST_P(FftAgainstDft, EveryBinAndEveryPowerMatchTheDirectTransform) {
  Signal x = GetParam().input;
  const auto reference = ReferenceDft(x);
  RunFft(x.data(), static_cast<int>(x.size()));

  double largestBin = 0;
  double largestPower = 0;
  for (const auto& r : reference) {
    largestBin = std::max(largestBin, std::abs(r));
    largestPower = std::max(largestPower, std::norm(r));
  }
  for (size_t k = 0; k < x.size(); ++k) {
    const std::complex<double> got(x[k]);
    ASSERT_LE(std::abs(got - reference[k]), 1e-4 * largestBin) << "bin " << k;
    ASSERT_NEAR(std::norm(got), std::norm(reference[k]), 1e-4 * largestPower) << "bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FftAgainstDft,
    ::testing::Values(
        // 1000 Hz after decimation to 5512.5/s: between bins, as the station hears it.
        FftCase{"ToneOf1000HzBetweenBins", RealTone(4096, 743.04, 20000)},
        FftCase{"ToneOnABin", RealTone(4096, 600, 30000)},
        FftCase{"RandomReal", RandomSignal(4096, false, 7)},
        // Complex input tells a positive exponent from a negative one.
        FftCase{"RandomComplex", RandomSignal(4096, true, 11)},
        FftCase{"ComplexToneLandsAtItsMirrorBin", ComplexTone(4096, 5)},
        FftCase{"SmallTransform", RandomSignal(16, true, 3)}),
    [](const auto& info) { return info.param.name; });

TEST(Fft, PositiveExponentPutsAComplexToneAtTheMirroredBin) {
  // exp(+2 pi i 5 n / N) summed against exp(+2 pi i n k / N) adds up only where k = N - 5.
  Signal x = ComplexTone(64, 5);
  RunFft(x.data(), 64);
  EXPECT_NEAR(std::abs(x[59]), 64 * 1000.0, 0.1);
  EXPECT_LT(std::abs(x[5]), 0.1);
}

TEST(Fft, IsNotNormalised) {
  Signal x(4096, {0.0f, 0.0f});
  x[0] = {3.0f, 0.0f};
  RunFft(x.data(), 4096);
  for (const auto& v : x) ASSERT_EQ(v, std::complex<float>(3.0f, 0.0f));
}

TEST(Fft, LeavesDataAloneForACountItDoesNotServe) {
  for (int count : {12, 8192}) {
    Signal x = RandomSignal(count, true, 5);
    const Signal before = x;
    RunFft(x.data(), count);
    EXPECT_EQ(x, before) << count;
  }
}

// Every bin's last bit: recordings and decoded pictures made on one machine must come out the
// same on another and after any speed-up of the transform. The value was taken from the
// plain radix-2 code built with gcc at -O2; gcc at -O3 and clang give it too.
TEST(Fft, RoundsEveryBinExactlyAsBefore) {
  std::uint64_t hash = 1469598103934665603ull;
  std::uint32_t noise = 7;
  for (int round = 0; round < 50; ++round) {
    Signal x(4096);
    for (auto& v : x) {
      noise = noise * 1664525u + 1013904223u;
      v = {static_cast<float>(static_cast<int>(noise >> 16) - 32768) * 0.37f, 0.0f};
    }
    RunFft(x.data(), 4096);
    const auto* bytes = reinterpret_cast<const unsigned char*>(x.data());
    for (std::size_t i = 0; i < x.size() * sizeof x[0]; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
  EXPECT_EQ(hash, 0xb22bd89426827561ull);
}

}  // namespace
}  // namespace tarnwick
