// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tarnwick {

// A thread of ours that makes a sound card's library calls one after another, so that none of
// them is made on a thread that must not hang: a sound library can wait for ever inside a call
// when its sound server has gone (a stream started again after the server was killed never
// comes back). The caller waits for a call at most a bound; a call that has not returned by
// then leaves the worker stuck, and the worker is left to itself: it is never waited for
// again, and whatever its calls hold stays alive as long as it might use it.
class CardWorker {
 public:
  CardWorker();
  // Ends the thread when it is free within a short bound; a stuck one is left to itself.
  ~CardWorker();
  CardWorker(const CardWorker&) = delete;
  CardWorker& operator=(const CardWorker&) = delete;

  // Runs `call` on the worker and waits for it at most `bound`. False when it had not returned
  // by then (or the worker was already stuck): the worker is stuck from now on and runs nothing
  // more. `call` must own what it uses (the caller may be gone when it runs).
  bool Run(std::function<void()> call, std::chrono::milliseconds bound);
  // Queues `call` without waiting for it.
  void Post(std::function<void()> call);
  // Queues `call` even on a worker that is stuck or being ended: it runs whenever the worker is
  // free again, however late, and the thread lives on for it. For what must never be dropped,
  // such as a transmitter's PTT off.
  void PostAlways(std::function<void()> call);
  // A call did not return within its bound.
  bool Stuck() const;
  // Gives the worker up without waiting for its call in hand (a rig that has not answered an
  // opening for longer than the station waits): it is stuck from now on, as after a Run that
  // was not answered, and its destructor does not wait for it.
  void GiveUp();

  // How long the destructor waits for the thread to end.
  static constexpr std::chrono::milliseconds kEndBound{200};

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> calls;
    bool stopping = false;
    bool ended = false;
    bool stuck = false;
  };
  static void Serve(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace tarnwick
