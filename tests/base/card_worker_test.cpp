// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that makes a sound card's library calls: each call waited for at most a bound, and
// a call that does not come back leaves the worker to itself without holding anything up.
#include "base/card_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/test_helpers.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A call that does not return until the test lets it.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    open_.wait(lock, [&] { return opened_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      opened_ = true;
    }
    open_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool opened_ = false;
};

TEST(CardWorkerTest, RunsCallsInTheOrderGivenOnAThreadOfItsOwn) {
  auto order = std::make_shared<std::vector<int>>();
  auto mutex = std::make_shared<std::mutex>();
  const std::thread::id caller = std::this_thread::get_id();
  auto elsewhere = std::make_shared<std::atomic<bool>>(true);
  CardWorker worker;
  for (int i = 0; i < 3; ++i) {
    worker.Post([=] {
      std::lock_guard lock(*mutex);
      order->push_back(i);
      if (std::this_thread::get_id() == caller) *elsewhere = false;
    });
  }
  EXPECT_TRUE(worker.Run(
      [=] {
        std::lock_guard lock(*mutex);
        order->push_back(3);
      },
      10s));
  std::lock_guard lock(*mutex);
  EXPECT_EQ(*order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(*elsewhere);
  EXPECT_FALSE(worker.Stuck());
}

// A call that never returns (a stream started on a sound server that has gone): the caller is
// answered at its bound, the worker takes nothing more, and its end waits for nothing. What
// the stuck call holds stays alive as long as the call might use it.
TEST(CardWorkerTest, AStuckCallIsLeftBehindWithWhatItHolds) {
  auto gate = std::make_shared<Gate>();
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  auto ran = std::make_shared<std::atomic<int>>(0);
  {
    CardWorker worker;
    EXPECT_FALSE(worker.Run([gate, held] { gate->Wait(); }, 50ms));
    held.reset();
    EXPECT_TRUE(worker.Stuck());
    EXPECT_FALSE(worker.Run([ran] { ++*ran; }, 10s)) << "refused at once";
    worker.Post([ran] { ++*ran; });
  }  // the worker's end does not wait for the stuck call
  EXPECT_FALSE(watch.expired()) << "the stuck call still holds what it uses";
  gate->Open();
  EXPECT_TRUE(testing::WaitFor([&] { return watch.expired(); }))
      << "let go on the worker's own thread once the call returned";
  EXPECT_EQ(ran->load(), 0) << "nothing after the stuck call ran";
}

}  // namespace
}  // namespace tarnwick
