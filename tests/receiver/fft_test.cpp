// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/fft.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "receiver/fft_builds.h"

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

// The transform as first written, kept word for word: the bins every recording and picture so
// far were made with. The fast transform must give these same bits, not just close values.
namespace original {
constexpr double kTwoPi = 6.2831852;

void BitReverse(std::complex<float>* data, int count) {
  int j = 0;
  for (int n = 0; n < count; ++n) {
    if (n < j) std::swap(data[n], data[j]);
    int bit = count >> 1;
    while (bit >= 1 && j >= bit) {
      j -= bit;
      bit >>= 1;
    }
    j += bit;
  }
}

// gcc 12 at -O3 for a processor with fused multiply-add turns this loop's interleaved complex
// products into fused multiply-add-subtract instructions even under -ffp-contract=off, which
// moves bins by a rounding. The oracle must round as the plain scalar code does, so gcc keeps
// it out of the vectoriser.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-tree-vectorize")]]
#endif
void RunFft(std::complex<float>* data, int count) {
  if (count < 2 || count > kMaxFftLength || (count & (count - 1)) != 0) return;
  BitReverse(data, count);

  float* x = reinterpret_cast<float*>(data);
  std::array<float, kMaxFftLength> twiddle;  // h complex values, h ≤ count / 2
  for (int h = 1; h < count; h *= 2) {
    const float theta = static_cast<float>(kTwoPi / (2.0 * h));
    const double halfSine = std::sin(static_cast<double>(theta) / 2.0);
    const float wpr = static_cast<float>(-2.0 * halfSine * halfSine);
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int m = 0; m < h; ++m) {
      twiddle[2 * m] = wr;
      twiddle[2 * m + 1] = wi;
      const float oldWr = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + oldWr * wpi);
    }
    for (int g = 0; g < count; g += 2 * h) {
      float* a = x + 2 * g;
      float* b = x + 2 * (g + h);
      for (int m = 0; m < h; ++m) {
        const float tr = twiddle[2 * m] * b[2 * m] - twiddle[2 * m + 1] * b[2 * m + 1];
        const float ti = twiddle[2 * m] * b[2 * m + 1] + twiddle[2 * m + 1] * b[2 * m];
        b[2 * m] = a[2 * m] - tr;
        b[2 * m + 1] = a[2 * m + 1] - ti;
        a[2 * m] = a[2 * m] + tr;
        a[2 * m + 1] = a[2 * m + 1] + ti;
      }
    }
  }
}
}  // namespace original

// Equal bits, the sign of zero included; any NaN matches any NaN, as its payload may
// depend on which operand the hardware keeps.
bool SameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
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

// Inputs that reach every path of the butterflies: whole and fractional values, zeros of both
// signs (where a twiddle of exactly 1 or 0 could flip a sign if treated as a shortcut), real
// input as the station feeds it, and the odd infinity.
Signal AwkwardSignal(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> sample(-32768.0f, 32767.0f);
  std::uniform_int_distribution<int> kind(0, 9);
  auto part = [&]() {
    switch (kind(random)) {
      case 0:
        return 0.0f;
      case 1:
        return -0.0f;
      case 2:
        return std::round(sample(random));
      default:
        return sample(random);
    }
  };
  Signal x(n);
  for (auto& v : x) v = {part(), part()};
  return x;
}

using Transform = void (*)(std::complex<float>* data, int count);

// Every count, five inputs each, against the original transform, bit for bit.
void ExpectTheOriginalTransformsBitsForEveryCount(Transform transform) {
  for (int count = 2; count <= kMaxFftLength; count *= 2) {
    Signal withInfinity = AwkwardSignal(count, 400u + count);
    withInfinity[(count / 2 + 1) % count] = {std::numeric_limits<float>::infinity(), -0.0f};
    const std::vector<Signal> inputs = {
        RandomSignal(count, true, 100u + count), RandomSignal(count, false, 200u + count),
        AwkwardSignal(count, 300u + count), Signal(count, {-0.0f, -0.0f}), withInfinity};
    for (size_t i = 0; i < inputs.size(); ++i) {
      Signal expected = inputs[i];
      original::RunFft(expected.data(), count);
      Signal got = inputs[i];
      transform(got.data(), count);
      for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(SameBits(got[k].real(), expected[k].real()) &&
                    SameBits(got[k].imag(), expected[k].imag()))
            << "count " << count << ", input " << i << ", bin " << k << ": " << got[k]
            << " instead of " << expected[k];
      }
    }
  }
}

// Every bin's last bit of 50 transforms of the station's size, as one hash.
std::uint64_t HashOfFiftyTransforms(Transform transform) {
  std::uint64_t hash = 1469598103934665603ull;
  std::uint32_t noise = 7;
  for (int round = 0; round < 50; ++round) {
    Signal x(4096);
    for (auto& v : x) {
      noise = noise * 1664525u + 1013904223u;
      v = {static_cast<float>(static_cast<int>(noise >> 16) - 32768) * 0.37f, 0.0f};
    }
    transform(x.data(), 4096);
    const auto* bytes = reinterpret_cast<const unsigned char*>(x.data());
    for (std::size_t i = 0; i < x.size() * sizeof x[0]; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// The value was taken from the plain radix-2 code built with gcc at -O2; gcc at -O3 and clang
// give it too.
constexpr std::uint64_t kHashOfFiftyTransforms = 0xb22bd89426827561ull;

TEST(Fft, GivesTheOriginalTransformsBitsForEveryCount) {
  ExpectTheOriginalTransformsBitsForEveryCount(RunFft);
}

// Every bin's last bit: recordings and decoded pictures made on one machine must come out the
// same on another and after any speed-up of the transform.
TEST(Fft, RoundsEveryBinExactlyAsBefore) {
  EXPECT_EQ(HashOfFiftyTransforms(RunFft), kHashOfFiftyTransforms);
}

// Each build of the transform in the program (the portable one, and for processors with AVX2
// the one with wider vectors) gives the same bits; a build this processor cannot run is named
// and left out, so a pass here says nothing of it.
class FftBuildTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    const FftBuild& build = FftBuilds()[GetParam()];
    if (!build.runsHere) {
      GTEST_SKIP() << "the " << build.name
                   << " build of the transform is absent here (not built for this architecture, "
                      "or this processor lacks what it needs): not checked on this machine";
    }
  }
  Transform Build() const { return FftBuilds()[GetParam()].run; }
};

TEST_P(FftBuildTest, GivesTheOriginalTransformsBitsForEveryCount) {
  ExpectTheOriginalTransformsBitsForEveryCount(Build());
}

TEST_P(FftBuildTest, RoundsEveryBinExactlyAsBefore) {
  EXPECT_EQ(HashOfFiftyTransforms(Build()), kHashOfFiftyTransforms);
}

INSTANTIATE_TEST_SUITE_P(Builds, FftBuildTest, ::testing::Range<size_t>(0, FftBuilds().size()),
                         [](const auto& info) {
                           return std::string(FftBuilds()[info.param].name);
                         });

TEST(Fft, RunsTheLastBuildThisProcessorCanRun) {
  std::string_view best;
  for (const FftBuild& build : FftBuilds()) {
    if (build.runsHere) best = build.name;
  }
  EXPECT_EQ(FftBuildInUse(), best);
  EXPECT_EQ(FftBuilds().front().name, "portable");
  EXPECT_TRUE(FftBuilds().front().runsHere);
}

}  // namespace
}  // namespace tarnwick
