// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Samples passed from exactly one writing thread to exactly one reading thread without a lock,
// so that the sound card's real-time callback never waits for us. Either side may be the
// real-time one. Positions count every sample ever written or read; they never wrap in
// practice (2^64 samples at 11025/s is fifty million years).
//
// Capacity: samples held at most, a power of two.
template <std::size_t Capacity>
class SampleRing {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

 public:
  // Writer: appends up to `count` samples; returns how many fitted.
  std::size_t Write(const std::int16_t* samples, std::size_t count) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::size_t n = std::min(count, Capacity - static_cast<std::size_t>(written - read));
    for (std::size_t i = 0; i < n; ++i) samples_[(written + i) & kMask] = samples[i];
    written_.store(written + n, std::memory_order_release);
    return n;
  }

  // Reader: takes up to `count` of the oldest samples; returns how many it took.
  std::size_t Read(std::int16_t* samples, std::size_t count) {
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::size_t n = std::min(count, static_cast<std::size_t>(written - read));
    for (std::size_t i = 0; i < n; ++i) samples[i] = samples_[(read + i) & kMask];
    read_.store(read + n, std::memory_order_release);
    return n;
  }

  // Reader: drops everything written so far.
  void DiscardAll() {
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  }

  // Reader: samples waiting to be read.
  std::size_t Available() const {
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) -
                                    read_.load(std::memory_order_relaxed));
  }

  // Writer: samples written but not yet read, at most what the reader still has to take.
  std::size_t Fill() const {
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read);
  }

  std::uint64_t WritePosition() const { return written_.load(std::memory_order_acquire); }
  std::uint64_t ReadPosition() const { return read_.load(std::memory_order_acquire); }

  static constexpr std::size_t kCapacity = Capacity;

 private:
  static constexpr std::uint64_t kMask = Capacity - 1;

  std::array<std::int16_t, Capacity> samples_{};
  // Each index on a cache line of its own, so the two threads do not fight over one line.
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace tarnwick
