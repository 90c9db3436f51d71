// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// What goes out after a grab (its upload, its command), one at a time, on a thread of its
// own, behind the saving and apart from it: a server that stops answering holds up neither
// the next grab nor its saving, nor anything on the window's thread. Each send is bounded in
// time by its own step. While one runs, one more waits; a newer grab takes the waiting one's
// place, and that one is told as not sent, so that a slow server always gets the newest.
//
// A send that never ends leaves its thread to itself, as the grabs' worker does: it owns all
// it uses and is never waited for beyond a bound.
class SendWorker {
 public:
  // One send: the grab's time, and the step, which is to end soon after `stop` is set.
  struct Job {
    std::time_t when = 0;
    std::function<std::string(const std::atomic<bool>& stop)> send;
  };
  struct News {
    std::time_t when = 0;
    std::string error;  // empty: sent
  };

  // `newsWaiting` is called, on the worker's thread, each time news comes: it must only hand
  // the work on (post TakeNews to the window's thread), never wait.
  explicit SendWorker(std::function<void()> newsWaiting);
  ~SendWorker();
  SendWorker(const SendWorker&) = delete;
  SendWorker& operator=(const SendWorker&) = delete;

  // Hands a send to the worker, never waiting for it.
  void Queue(Job job);
  std::vector<News> TakeNews();
  // The way out: the send under way is told to stop and given at most `bound` to do so; the
  // one waiting is dropped. From then on nothing more is sent or told.
  void Finish(std::chrono::milliseconds bound);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    bool busy = false;
    std::vector<News> news;
    std::function<void()> newsWaiting;
    bool finished = false;
    std::atomic<bool> stop{false};
    void Tell(News item);  // with the mutex held
  };
  static void Serve(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace tarnwick
