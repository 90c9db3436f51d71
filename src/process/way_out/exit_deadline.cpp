// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/way_out/exit_deadline.h"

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

void ExitDeadline::Hold(std::chrono::milliseconds atMost) {
  std::lock_guard lock(count_->mutex);
  const auto now = std::chrono::steady_clock::now();
  // A way out already over its time is ended as it stands.
  if (!count_->started || count_->held || now >= count_->due) return;
  count_->held = true;
  count_->heldSince = now;
  count_->heldUntil = now + atMost;
  count_->wake.notify_all();
}

void ExitDeadline::Release() {
  std::lock_guard lock(count_->mutex);
  if (!count_->held) return;
  count_->held = false;
  count_->due += std::chrono::steady_clock::now() - count_->heldSince;
  count_->wake.notify_all();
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
  // Nothing stops a started count but the end of the process; a hold only moves its end.
  for (;;) {
    const auto end = count->held ? count->heldUntil : count->due;
    if (std::chrono::steady_clock::now() >= end) break;
    count->wake.wait_until(lock, end);
  }
  const int status = count->status;
  lock.unlock();
  End(*count, status);
}

}  // namespace tarnwick
