// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/uploads/send_worker.h"

#include <thread>

namespace tarnwick {

namespace {

std::string UtcStamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

SendWorker::SendWorker(std::function<void()> newsWaiting) : shared_(std::make_shared<Shared>()) {
  shared_->newsWaiting = std::move(newsWaiting);
  std::thread([shared = shared_] { Serve(shared); }).detach();
}

SendWorker::~SendWorker() {
  Finish(std::chrono::milliseconds(200));
}

void SendWorker::Shared::Tell(News item) {
  news.push_back(std::move(item));
  if (newsWaiting) newsWaiting();
}

void SendWorker::Queue(Job job) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->finished) return;
  if (shared_->waiting) {
    const std::time_t dropped = shared_->waiting->when;
    shared_->Tell(News{dropped, "the grab of " + UtcStamp(dropped) +
                                    " was passed over: the one before it was still going"});
  }
  shared_->waiting = std::move(job);
  shared_->wake.notify_all();
}

std::vector<SendWorker::News> SendWorker::TakeNews() {
  std::lock_guard lock(shared_->mutex);
  std::vector<News> news;
  news.swap(shared_->news);
  return news;
}

void SendWorker::Finish(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->finished) return;
  shared_->finished = true;
  shared_->newsWaiting = nullptr;
  shared_->waiting.reset();
  shared_->stop = true;
  shared_->wake.notify_all();
  shared_->wake.wait_for(lock, bound, [&] { return !shared_->busy; });
}

void SendWorker::Serve(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->finished || shared->waiting.has_value(); });
    if (shared->finished) break;
    Job job = std::move(*shared->waiting);
    shared->waiting.reset();
    shared->busy = true;
    lock.unlock();
    std::string error = job.send(shared->stop);
    job.send = nullptr;
    lock.lock();
    shared->busy = false;
    shared->wake.notify_all();
    if (shared->finished) break;
    shared->Tell(News{job.when, std::move(error)});
  }
}

}  // namespace tarnwick
