// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "publish/grabs/grab_saver.h"

namespace tarnwick {

// What the worker has to tell of a grab, in the order it happened: first its pictures, as soon
// as they are made (for the station's page), then that it is over, saved or not.
struct GrabNews {
  std::time_t when = 0;
  GrabPictures pictures;           // the news of the pictures
  bool over = false;               // the news of the end
  std::string error;               // with the end: why the grab was not saved; empty when it was
  std::time_t named = 0;           // the time its names carry
  std::vector<std::string> files;  // with the end: the names written in the folder
};

// A thread of ours that encodes and saves the grabs, so that the window's thread (every
// handler, every refill of a transmission, every analysis pass) never waits for a disk: a sync
// on a busy disk takes a second and more, three blocks of a slow Hell transmission.
//
// What waits for it is bounded: kMaxWaiting grabs besides the one being saved. A disk that
// stalls for minutes makes the oldest one waiting give way to the newest, and that grab is
// told as not saved. A disk that never answers again leaves the thread stuck in its call; it is
// then left to itself, owns all it uses, and is never waited for beyond a bound.
class GrabWorker {
 public:
  static constexpr int kMaxWaiting = 2;
  // How long the destructor waits for a grab still being saved.
  static constexpr std::chrono::milliseconds kEndBound{200};

  // `newsWaiting` is called, on whatever thread has news (mostly the worker's), each time news
  // comes: it must only hand the work on (post TakeNews to the window's thread), never wait.
  GrabWorker(GrabSaver saver, std::function<void()> newsWaiting);
  ~GrabWorker();
  GrabWorker(const GrabWorker&) = delete;
  GrabWorker& operator=(const GrabWorker&) = delete;

  // Hands a grab to the worker, never waiting for it.
  void Queue(GrabJob job);
  // The news since the last call.
  std::vector<GrabNews> TakeNews();
  // The way out: waits at most `bound` until every grab handed over is saved. Those that are
  // not by then are given up: one line says so (empty when there were none). From then on the
  // worker saves nothing more and tells nothing more; the news up to here is still to be taken.
  std::string Finish(std::chrono::milliseconds bound);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<GrabJob> waiting;
    bool busy = false;          // a grab is being encoded or saved
    bool busyPageOnly = false;  // and it is the page's alone
    std::time_t saving = 0;     // which
    std::vector<GrabNews> news;
    std::function<void()> newsWaiting;
    bool finished = false;
    std::atomic<bool> givenUp{false};
    GrabSaver saver;  // the worker's thread only

    explicit Shared(GrabSaver s) : saver(std::move(s)) {}
    void Tell(GrabNews item);  // with the mutex held
  };
  static void Serve(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace tarnwick
