// SPDX-License-Identifier: GPL-3.0-or-later
// The station's own display and what it records, held to the very bits they have always had:
// the spectrum records of a file and its Hell picture, at the start settings and at others.
// Whatever is added beside the analysis (another view, another grey scale) must leave every
// one of these bits where it is; so must any rework of the transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "fakes/fake_station.h"
#include "receiver/wav_hell.h"
#include "receiver/wav_record.h"
#include "test_signals.h"

namespace tarnwick {
namespace {

// FNV-1a over bytes: a change anywhere moves it.
class Fnv1a {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// Slow Hell as it arrives: a 1000 Hz tone keyed block by block with raised-cosine edges, a
// second, weaker one at 1003.3 Hz, noise from a fixed linear congruential generator (not a
// library distribution, so the same on every system), and a tone at 4512.5 Hz that the
// unfiltered decimation folds onto 1000 Hz. Loud enough now and then to reach the overload
// limits. Every sample is rounded once from double.
std::vector<std::int16_t> GuardSignal(int blocks) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(blocks) * kBlockLength);
  std::uint32_t noise = 20240611u;
  for (int b = 0; b < blocks; ++b) {
    const bool keyed = (b * 5) % 7 < 3;
    for (int i = 0; i < kBlockLength; ++i) {
      const std::int64_t n = std::int64_t{b} * kBlockLength + i;
      const double t = static_cast<double>(n) / kSampleRate;
      const double edge = 0.5 - 0.5 * std::cos(std::numbers::pi * i / kBlockLength);
      double value = (keyed ? 6000.0 * edge : 0.0) * std::sin(2 * std::numbers::pi * 1000.0 * t);
      value += 300.0 * std::sin(2 * std::numbers::pi * 1003.3 * t);
      value += 200.0 * std::sin(2 * std::numbers::pi * 4512.5 * t);
      noise = noise * 1664525u + 1013904223u;
      value += static_cast<double>(static_cast<int>(noise >> 16) - 32768) / 16.0;
      if (b == 5 && i == 77) value = 32600.0;
      samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(value));
    }
  }
  return samples;
}

class DisplayGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::WriteWav(Wav(), GuardSignal(kBlocks))); }
  std::filesystem::path Wav() const { return folder.Path() / "guard.wav"; }

  static constexpr int kBlocks = 61;  // four columns and a part of a fifth
  testing::TempFolder folder;
};

TEST_F(DisplayGuardTest, TheRecordsOfAFileKeepEveryBit) {
  const auto dat = folder.Path() / "guard.dat";
  const WavRecordResult result = RecordWavFile(Wav(), dat);
  ASSERT_TRUE(result.ok) << result.error;
  std::ifstream in(dat, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), std::size_t{kBlocks} * 1024);
  Fnv1a hash;
  hash.Add(bytes.data(), bytes.size());
  EXPECT_EQ(hash.Value(), 7975046372526104793ull);
}

struct HellGuard {
  int sensitivity;
  int threshold;
  std::uint64_t hash;
};

class HellPictureGuard : public DisplayGuardTest,
                         public ::testing::WithParamInterface<HellGuard> {};

TEST_P(HellPictureGuard, KeepsEveryPixel) {
  const WavHellResult render = RenderHellOfWav(Wav(), GetParam().sensitivity, GetParam().threshold);
  ASSERT_TRUE(render.picture) << render.error;
  const PixelSurface& picture = *render.picture;
  ASSERT_EQ(picture.Width(), 5);
  ASSERT_EQ(picture.Height(), 280);
  Fnv1a hash;
  hash.Add(picture.Data(), sizeof(std::uint32_t) * picture.Width() * picture.Height());
  EXPECT_EQ(hash.Value(), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(Settings, HellPictureGuard,
                         ::testing::Values(HellGuard{10, 0, 6567272128757339589ull},
                                           HellGuard{40, 3, 16479905596617165181ull},
                                           HellGuard{100, 60, 781567215741543637ull}));

}  // namespace
}  // namespace tarnwick
