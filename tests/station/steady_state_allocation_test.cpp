// SPDX-License-Identifier: GPL-3.0-or-later
// The station in steady state takes no memory from the heap: not in an analysis pass that
// paints both pictures and appends a record, not in a playback refill. A pass runs every
// 56 ms for days; an allocation there is a lock and a chance of a stall on every block.
//
// This program replaces the global operator new to count the allocations made while a
// handler runs. Only the station's own handler is counted, not the fakes that drive it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "fakes/fake_station.h"
#include "publish/grabs/band_history.h"
#include "publish/grabs/line_history.h"
#include "receiver/deep_hell_display.h"
#include "receiver/qrss_view.h"
#include "receiver/test_signals.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace tarnwick {
namespace {

// Allocations made by `work`.
template <typename Work>
long AllocationsOf(Work&& work) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations.load();
}

TEST(SteadyStateAllocationTest, TheCounterSeesAnAllocation) {
  EXPECT_EQ(AllocationsOf([] { delete new int(1); }), 1);
}

TEST(SteadyStateAllocationTest, AnAnalysisPassWithPaintingAndRecordingAllocatesNothing) {
  testing::FakeStation s{"G4ABC NONE"};
  s.Start();
  s.station->Button8Click();
  ASSERT_TRUE(s.State().RecordingActive);
  constexpr int kBlocks = 8;
  const auto noise = testing::NoisyTone(kBlocks * kBlockLength, 5);
  // The first passes open what a recording and the pictures keep for later.
  for (int i = 0; i < 4; ++i) {
    s.capture.Finish(testing::BlockAt(noise, i % kBlocks));
    s.station->Timer2Timer();
  }
  for (int i = 0; i < 40; ++i) {
    s.capture.Finish(testing::BlockAt(noise, i % kBlocks));
    const int records = s.State().RecordCount;
    EXPECT_EQ(AllocationsOf([&] { s.station->Timer2Timer(); }), 0) << "pass " << i;
    ASSERT_EQ(s.State().RecordCount, records + 1) << "the pass ran and was recorded";
  }
  EXPECT_TRUE(s.State().RecordingActive);
}

// The band's history for the published waterfall takes its rows from every pass, the ring
// running round many times over a grab period: all of its room is taken when it is made.
TEST(SteadyStateAllocationTest, APassFeedingThePublishedWaterfallAllocatesNothing) {
  testing::FakeStation s{"G4ABC NONE"};
  s.Start();
  BandHistory band(16, 1);
  double heard = 0.0;
  s.station->WatchSpectrum([&](const SpectrumRowArray& rows) { band.Add(rows, heard += 0.37); });
  const auto noise = testing::NoisyTone(8 * kBlockLength, 6);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.CaptureOneBlock(testing::BlockAt(noise, i)));
  for (int i = 0; i < 40; ++i) {
    s.capture.Finish(testing::BlockAt(noise, i % 8));
    EXPECT_EQ(AllocationsOf([&] { s.station->Timer2Timer(); }), 0) << "pass " << i;
  }
  EXPECT_EQ(band.Count(), 16);
  EXPECT_DOUBLE_EQ(band.TimeAt(15), heard) << "the newest pass is the last column";
}

// The station as it grabs and shows the deep view: the pass with the channels shaded by their
// noise floor, the deep view's block and both its pages, and its lines into the grabs' history.
TEST(SteadyStateAllocationTest, APassWithTheDeepViewAndItsHistoryAllocatesNothing) {
  testing::FakeStation s{"G4ABC NONE"};
  s.Start();
  s.station->ShowDeepView(true);
  s.station->SetAutomaticContrast(true);
  LineHistory lines(kDeepLineCount, 16, 1);
  double heard = 0.0;
  s.station->WatchBlock([&](const AudioBlock&) {
    lines.Add(s.station->Receive().Deep().View().Lines(), heard += 0.37);
  });
  const auto noise = testing::NoisyTone(8 * kBlockLength, 6);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.CaptureOneBlock(testing::BlockAt(noise, i)));
  for (int i = 0; i < 40; ++i) {
    s.capture.Finish(testing::BlockAt(noise, i % 8));
    EXPECT_EQ(AllocationsOf([&] { s.station->Timer2Timer(); }), 0) << "pass " << i;
  }
  EXPECT_EQ(lines.Count(), 16);
}

// The deep view beside the pass: its filter, window, transform, grey scale and page are all
// taken when it is made.
TEST(SteadyStateAllocationTest, ADeepViewBlockAllocatesNothing) {
  auto display = std::make_unique<DeepHellDisplay>(521);
  const auto noise = testing::NoisyTone(8 * kBlockLength, 7);
  for (int i = 0; i < 40; ++i) {
    const AudioBlock block = testing::BlockAt(noise, i % 8);
    EXPECT_EQ(AllocationsOf([&] { display->Analyse(block); }), 0) << "block " << i;
  }
  EXPECT_TRUE(display->Contrast().Measured());
}

// The finer waterfall's lines and their history over a grab period, the ring going round.
TEST(SteadyStateAllocationTest, AQrssViewBlockIntoItsHistoryAllocatesNothing) {
  auto view = std::make_unique<QrssView>();
  LineHistory history(kQrssLineCount, 16, 1);
  const auto noise = testing::NoisyTone(8 * kBlockLength, 8);
  for (int i = 0; i < 40; ++i) {
    const AudioBlock block = testing::BlockAt(noise, i % 8);
    EXPECT_EQ(AllocationsOf([&] { history.Add(view->Analyse(block), i); }), 0) << "block " << i;
  }
  EXPECT_EQ(history.Count(), 16);
}

TEST(SteadyStateAllocationTest, APlaybackRefillAllocatesNothing) {
  testing::FakeStation s{"G4ABC COM1"};
  s.Start();
  // The fake port's log of line changes is the test's, not the station's: room made ahead.
  s.serial.log.reserve(4096);
  s.controls.InsertText(Component::Memo1, "CQ CQ DE G4ABC G4ABC PSE K");
  s.station->Button4Click();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.PlayOneBlock());
  // Each played buffer posts its refill to the window's thread; only the refill is counted.
  const std::size_t changesBefore = s.serial.log.size();
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(s.playback.PlayOne()) << "block " << i;
    EXPECT_EQ(AllocationsOf([&] { s.window.RunPending(); }), 0) << "refill " << i;
  }
  EXPECT_GT(s.serial.log.size(), changesBefore) << "the key line followed the elements";
}

}  // namespace
}  // namespace tarnwick
