// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_worker.h"

#include <algorithm>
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

GrabWorker::GrabWorker(GrabSaver saver, std::function<void()> newsWaiting)
    : shared_(std::make_shared<Shared>(std::move(saver))) {
  shared_->newsWaiting = std::move(newsWaiting);
  // Left to itself from the start: it owns what it shares with us, so a disk that never
  // answers keeps nothing of ours from going away.
  std::thread([shared = shared_] { Serve(shared); }).detach();
}

GrabWorker::~GrabWorker() {
  Finish(kEndBound);
}

void GrabWorker::Shared::Tell(GrabNews item) {
  news.push_back(std::move(item));
  // Under the mutex, so that once Finish has cleared it nobody is told anything: the one told
  // may be gone after the way out.
  if (newsWaiting) newsWaiting();
}

void GrabWorker::Queue(GrabJob job) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->finished) return;
  std::deque<GrabJob>& waiting = shared_->waiting;
  if (static_cast<int>(waiting.size()) >= kMaxWaiting) {
    // The page's pictures are not the operator's grabs: they give way first, unsaid, and never
    // push a grab out.
    const auto forPage = std::find_if(waiting.begin(), waiting.end(),
                                      [](const GrabJob& waitingJob) { return waitingJob.pageOnly; });
    if (forPage != waiting.end()) {
      waiting.erase(forPage);
    } else if (job.pageOnly) {
      return;
    }
  }
  if (static_cast<int>(waiting.size()) >= kMaxWaiting) {
    const std::time_t dropped = waiting.front().when;
    waiting.pop_front();
    GrabNews news;
    news.when = dropped;
    news.over = true;
    news.error = "the grab of " + UtcStamp(dropped) +
                 " was dropped unsaved: the disk had not yet taken the grabs before it";
    shared_->Tell(std::move(news));
  }
  shared_->waiting.push_back(std::move(job));
  shared_->wake.notify_all();
}

std::vector<GrabNews> GrabWorker::TakeNews() {
  std::lock_guard lock(shared_->mutex);
  std::vector<GrabNews> news;
  news.swap(shared_->news);
  return news;
}

std::string GrabWorker::Finish(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->finished) return {};
  shared_->wake.wait_for(lock, bound, [&] { return shared_->waiting.empty() && !shared_->busy; });
  shared_->finished = true;
  shared_->newsWaiting = nullptr;
  int unsaved = 0;
  std::time_t last = 0;
  for (const GrabJob& job : shared_->waiting) {
    if (job.pageOnly) continue;
    ++unsaved;
    last = job.when;
  }
  if (shared_->busy && !shared_->busyPageOnly) {
    ++unsaved;
    last = std::max(last, shared_->saving);
    // The file being written is finished or left whole where it stands; no other is begun.
    shared_->givenUp = true;
  }
  shared_->waiting.clear();
  shared_->wake.notify_all();
  if (unsaved == 0) return {};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(bound).count();
  return "the pictures of " + std::to_string(unsaved) + (unsaved == 1 ? " grab" : " grabs") +
         " (the last of " + UtcStamp(last) +
         ") were not all saved: the disk did not take them within " + std::to_string(ms / 1000) +
         "." + std::to_string(ms % 1000 / 100) + " s of the way out";
}

void GrabWorker::Serve(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->finished || !shared->waiting.empty(); });
    if (shared->waiting.empty()) break;  // finished, with nothing left to save
    GrabJob job = std::move(shared->waiting.front());
    shared->waiting.pop_front();
    shared->busy = true;
    shared->busyPageOnly = job.pageOnly;
    shared->saving = job.when;
    lock.unlock();

    GrabPictures pictures = job.encode();
    // What the pixels were held in goes here, before any wait for the disk.
    job.encode = nullptr;
    lock.lock();
    if (shared->finished) break;
    const std::time_t named = job.named != 0 ? job.named : job.when;
    shared->Tell(GrabNews{job.when, pictures, false, {}, named, {}});
    if (job.pageOnly) {
      shared->busy = false;
      shared->wake.notify_all();
      continue;
    }
    lock.unlock();

    std::vector<std::string> files;
    std::string error = shared->saver.Save(named, pictures, &shared->givenUp, &files);
    pictures.clear();
    lock.lock();
    shared->busy = false;
    if (shared->finished) break;
    shared->Tell(GrabNews{job.when, {}, true, std::move(error), named, std::move(files)});
    shared->wake.notify_all();
  }
}

}  // namespace tarnwick
