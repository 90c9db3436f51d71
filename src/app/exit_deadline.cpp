#include "app/exit_deadline.h"

#include <unistd.h>

#include <thread>

namespace tarnwick {

ExitDeadline::~ExitDeadline() {
  std::lock_guard lock(count_->mutex);
  count_->lastAct = nullptr;
}

void ExitDeadline::SetLastAct(std::function<void()> act) {
  std::lock_guard lock(count_->mutex);
  count_->lastAct = std::move(act);
}

void ExitDeadline::Start(int status, std::chrono::milliseconds bound) {
  std::lock_guard lock(count_->mutex);
  if (count_->started) return;
  count_->started = true;
  count_->status = status;
  count_->due = std::chrono::steady_clock::now() + bound;
  // Made only now, by a thread that has the exit signals blocked, so that it inherits the
  // block; and left to itself, so that it outlives this object and main.
  std::thread([count = count_] { Run(count); }).detach();
}

bool ExitDeadline::Started() const {
  std::lock_guard lock(count_->mutex);
  return count_->started;
}

void ExitDeadline::EndNow(int status) {
  End(*count_, status);
}

void ExitDeadline::End(Count& count, int status) {
  {
    std::lock_guard lock(count.mutex);
    if (count.lastAct) count.lastAct();
  }
  // The C++ streams may be held by the stuck thread: straight to the terminal.
  constexpr const char kSaid[] = "tarnwick: the way out did not end in time; ended by force\n";
  [[maybe_unused]] const ssize_t written = ::write(2, kSaid, sizeof kSaid - 1);
  ::_exit(status);
}

void ExitDeadline::Run(const std::shared_ptr<Count>& count) {
  std::unique_lock lock(count->mutex);
  // Nothing stops a started count but the end of the process.
  while (std::chrono::steady_clock::now() < count->due) count->wake.wait_until(lock, count->due);
  const int status = count->status;
  lock.unlock();
  End(*count, status);
}

}  // namespace tarnwick
