// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/card_worker.h"

#include <thread>

namespace tarnwick {

CardWorker::CardWorker() {
  // Left to itself from the start: it owns its queue, so a stuck call keeps nothing of ours
  // from going away, and nothing of its own from staying.
  std::thread([queue = queue_] { Serve(queue); }).detach();
}

CardWorker::~CardWorker() {
  std::unique_lock lock(queue_->mutex);
  queue_->stopping = true;
  queue_->wake.notify_all();
  // A worker that is free ends at once; one stuck in a call is not waited for.
  if (queue_->stuck) return;
  queue_->wake.wait_for(lock, kEndBound, [&] { return queue_->ended; });
}

void CardWorker::Serve(const std::shared_ptr<Queue>& queue) {
  std::unique_lock lock(queue->mutex);
  for (;;) {
    queue->wake.wait(lock, [&] { return queue->stopping || !queue->calls.empty(); });
    if (queue->calls.empty()) break;  // stopping, with nothing left to do
    std::function<void()> call = std::move(queue->calls.front());
    queue->calls.pop_front();
    lock.unlock();
    call();
    call = nullptr;  // what it held goes here, on this thread
    lock.lock();
  }
  queue->ended = true;
  queue->wake.notify_all();
}

void CardWorker::Post(std::function<void()> call) {
  std::lock_guard lock(queue_->mutex);
  if (queue_->stuck || queue_->stopping) return;
  queue_->calls.push_back(std::move(call));
  queue_->wake.notify_all();
}

void CardWorker::PostAlways(std::function<void()> call) {
  std::lock_guard lock(queue_->mutex);
  queue_->calls.push_back(std::move(call));
  queue_->wake.notify_all();
}

void CardWorker::GiveUp() {
  std::lock_guard lock(queue_->mutex);
  queue_->stuck = true;
}

bool CardWorker::Run(std::function<void()> call, std::chrono::milliseconds bound) {
  struct Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
  };
  auto answer = std::make_shared<Answer>();
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stuck || queue_->stopping) return false;
    queue_->calls.push_back([answer, call = std::move(call)] {
      call();
      std::lock_guard lock(answer->mutex);
      answer->returned = true;
      answer->done.notify_all();
    });
    queue_->wake.notify_all();
  }
  std::unique_lock lock(answer->mutex);
  if (answer->done.wait_for(lock, bound, [&] { return answer->returned; })) return true;
  std::lock_guard queueLock(queue_->mutex);
  queue_->stuck = true;
  return false;
}

bool CardWorker::Stuck() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->stuck;
}

}  // namespace tarnwick
