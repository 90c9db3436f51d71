// SPDX-License-Identifier: GPL-3.0-or-later
// What goes out after a grab, on a worker of its own: a send that hangs holds up nobody who
// queues, the newest grab waits in place of an older one, and the way out waits only a moment.
#include "publish/uploads/send_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A send held until released, as a server that stopped answering holds one.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int entered = 0;
  void Enter(const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    // The stop is a flag, not a wake-up: looked at now and then, as a transfer's progress is.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!open && !stop.load() && std::chrono::steady_clock::now() < giveUp) {
      changed.wait_for(lock, 10ms);
    }
  }
  void WaitEntered(int n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 10s, [&] { return entered >= n; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

struct Told {
  std::mutex mutex;
  std::condition_variable changed;
  int times = 0;
  void Tell() {
    std::lock_guard lock(mutex);
    ++times;
    changed.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 10s, [&] { return times >= n; });
  }
};

TEST(SendWorker, AHangingSendHoldsUpNoGrabAndTheNewestWaitsInPlaceOfOlderOnes) {
  Gate gate;
  Told told;
  SendWorker worker([&] { told.Tell(); });
  std::atomic<int> sent{0};
  std::atomic<std::time_t> lastSent{0};
  const auto job = [&](std::time_t when) {
    return SendWorker::Job{when, [&, when](const std::atomic<bool>& stop) {
                             gate.Enter(stop);
                             ++sent;
                             lastSent = when;
                             return std::string();
                           }};
  };
  worker.Queue(job(100));
  gate.WaitEntered(1);
  const auto started = std::chrono::steady_clock::now();
  for (std::time_t when = 200; when <= 500; when += 100) worker.Queue(job(when));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "Queue waited for the send";
  told.WaitFor(3);
  std::vector<SendWorker::News> news = worker.TakeNews();
  ASSERT_EQ(news.size(), 3u) << "200, 300 and 400 passed over";
  for (std::size_t i = 0; i < news.size(); ++i) {
    EXPECT_EQ(news[i].when, static_cast<std::time_t>(200 + 100 * i));
    EXPECT_NE(news[i].error.find("was passed over: the one before it was still going"),
              std::string::npos);
  }
  gate.Open();
  told.WaitFor(5);
  news = worker.TakeNews();
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0].when, 100);
  EXPECT_EQ(news[1].when, 500) << "the newest went next";
  EXPECT_EQ(news[1].error, "");
  EXPECT_EQ(sent.load(), 2);
}

TEST(SendWorker, TheWayOutStopsTheSendUnderWayAndWaitsOnlyItsBound) {
  Gate gate;
  SendWorker worker([] {});
  std::atomic<bool> sawStop{false};
  worker.Queue({1, [&](const std::atomic<bool>& stop) {
                  gate.Enter(stop);
                  sawStop = stop.load();
                  return std::string("stopped");
                }});
  gate.WaitEntered(1);
  worker.Queue({2, [](const std::atomic<bool>&) { return std::string(); }});
  const auto started = std::chrono::steady_clock::now();
  worker.Finish(2s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_TRUE(sawStop.load());
  EXPECT_TRUE(worker.TakeNews().empty()) << "nothing told after the way out";

  // A send that does not look at the stop is left to itself after the bound; what it uses is
  // its own, so it may finish after the worker has gone.
  struct Deaf {
    Gate gate;
    std::atomic<bool> never{false};
    std::atomic<bool> done{false};
  };
  const auto deaf = std::make_shared<Deaf>();
  auto worker2 = std::make_unique<SendWorker>([] {});
  worker2->Queue({3, [deaf](const std::atomic<bool>&) {
                    deaf->gate.Enter(deaf->never);
                    deaf->done = true;
                    return std::string();
                  }});
  deaf->gate.WaitEntered(1);
  const auto before = std::chrono::steady_clock::now();
  worker2->Finish(100ms);
  worker2.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  deaf->gate.Open();
  for (int i = 0; i < 500 && !deaf->done; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(deaf->done.load());
}

}  // namespace
}  // namespace tarnwick
