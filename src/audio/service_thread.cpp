#include "audio/service_thread.h"

namespace tarnwick {

void ServiceThread::Start(std::function<void()> round, std::chrono::milliseconds period) {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, round = std::move(round), period] { Run(round, period); });
}

void ServiceThread::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ServiceThread::Run(std::function<void()> round, std::chrono::milliseconds period) {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    round();
    lock.lock();
    wake_.wait_for(lock, period, [this] { return stopping_; });
  }
}

}  // namespace tarnwick
