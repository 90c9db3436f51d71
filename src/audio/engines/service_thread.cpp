// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/engines/service_thread.h"

#include <cerrno>

namespace tarnwick {

ServiceThread::ServiceThread() {
  sem_init(&wake_, 0, 0);
}

ServiceThread::~ServiceThread() {
  Stop();
  sem_destroy(&wake_);
}

void ServiceThread::Start(std::function<void()> round) {
  if (thread_.joinable()) return;
  stopping_.store(false, std::memory_order_release);
  thread_ = std::thread([this, round = std::move(round)] { Run(round); });
}

void ServiceThread::Wake() noexcept {
  sem_post(&wake_);
}

void ServiceThread::Stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true, std::memory_order_release);
  sem_post(&wake_);
  thread_.join();
  // A wake left over from before the stop is not a reason for the next start's second round.
  while (sem_trywait(&wake_) == 0) {
  }
}

void ServiceThread::Run(const std::function<void()>& round) {
  while (!stopping_.load(std::memory_order_acquire)) {
    round();
    while (sem_wait(&wake_) != 0 && errno == EINTR) {
    }
    // Every wake counted so far is served by the coming round.
    while (sem_trywait(&wake_) == 0) {
    }
  }
}

}  // namespace tarnwick
