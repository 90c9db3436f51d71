// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/sample_ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

// Odd chunk sizes against a plain queue: every sample comes out once, in order, across many
// turns of the ring, and neither side ever takes more than there is room or samples for.
TEST(SampleRingTest, KeepsOrderAcrossTheWrapAndNeverOverfills) {
  SampleRing<16> ring;
  std::deque<std::int16_t> expected;
  std::mt19937 random(7);
  std::int16_t next = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::int16_t> in(random() % 21);
    for (std::int16_t& s : in) s = next++;
    const std::size_t space = 16 - expected.size();
    const std::size_t written = ring.Write(in.data(), in.size());
    ASSERT_EQ(written, std::min(in.size(), space));
    expected.insert(expected.end(), in.begin(), in.begin() + static_cast<long>(written));
    next = static_cast<std::int16_t>(next - (in.size() - written));  // the rest never went in
    ASSERT_EQ(ring.Available(), expected.size());

    std::vector<std::int16_t> out(random() % 21);
    const std::size_t read = ring.Read(out.data(), out.size());
    ASSERT_EQ(read, std::min(out.size(), expected.size()));
    for (std::size_t i = 0; i < read; ++i) {
      ASSERT_EQ(out[i], expected.front()) << "round " << round;
      expected.pop_front();
    }
  }
  EXPECT_EQ(ring.WritePosition() - ring.ReadPosition(), expected.size());
  ring.DiscardAll();
  EXPECT_EQ(ring.Available(), 0u);
}

// One writer and one reader on two real threads: under ThreadSanitizer this also shows that
// the samples are published by the indices, without a lock.
TEST(SampleRingTest, CarriesAStreamBetweenTwoThreadsWithoutLoss) {
  SampleRing<64> ring;
  constexpr int kTotal = 200000;
  std::thread writer([&] {
    std::int16_t value = 0;
    for (int sent = 0; sent < kTotal;) {
      std::int16_t chunk[7];
      const int n = std::min(7, kTotal - sent);
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<std::int16_t>(value + i);
      const std::size_t took = ring.Write(chunk, static_cast<std::size_t>(n));
      value = static_cast<std::int16_t>(value + static_cast<int>(took));
      sent += static_cast<int>(took);
      if (took == 0) std::this_thread::yield();
    }
  });
  std::int16_t expected = 0;
  for (int received = 0; received < kTotal;) {
    std::int16_t chunk[5];
    const std::size_t n = ring.Read(chunk, 5);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(chunk[i], expected) << "sample " << received + static_cast<int>(i);
      expected = static_cast<std::int16_t>(expected + 1);
    }
    received += static_cast<int>(n);
    if (n == 0) std::this_thread::yield();
  }
  writer.join();
}

}  // namespace
}  // namespace tarnwick
