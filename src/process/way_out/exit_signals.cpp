// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/way_out/exit_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace tarnwick {

namespace {

// Blocks three ending signals in the constructor and reads them from a signalfd on a separate
// thread, which passes them to Take. Take either has the deadline end the process at once, or
// starts the deadline and calls the handler stored by Watch. The mutex guards the handler, its
// bound and the leaving flag. The destructor wakes the thread through the eventfd and joins it
// before closing the descriptors it polls.
sigset_t ExitSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

ExitSignals::ExitSignals(ExitDeadline& deadline) : deadline_(deadline) {
  const sigset_t set = ExitSignalSet();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (fd_ < 0 || stopFd_ < 0) {
    // Without a way to read them, blocked signals would never end the station at all.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    if (fd_ >= 0) close(fd_);
    if (stopFd_ >= 0) close(stopFd_);
    fd_ = stopFd_ = -1;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

ExitSignals::~ExitSignals() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (fd_ >= 0) close(fd_);
  if (stopFd_ >= 0) close(stopFd_);
}

void ExitSignals::Watch(std::function<void(int)> leave, std::chrono::milliseconds bound) {
  std::lock_guard lock(mutex_);
  leave_ = std::move(leave);
  // leaving_ stays as it is: once a signal has been taken, the next one ends the process at once,
  // whatever handler is set here.
  bound_ = bound;
}

void ExitSignals::Run() {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      Take(static_cast<int>(info.ssi_signo));
    }
  }
}

void ExitSignals::Take(int signal) {
  std::function<void(int)> leave;
  std::chrono::milliseconds bound{};
  {
    std::lock_guard lock(mutex_);
    if (!leave_ || leaving_) {
      // Nobody to leave by the normal way, or a second signal while leaving.
      deadline_.EndNow(128 + signal);
    }
    leaving_ = true;
    leave = leave_;
    bound = bound_;
  }
  // The deadline starts before the handler is called, so a handler that hangs is bounded too.
  // SIGTERM, number 15, gives status 143.
  deadline_.Start(128 + signal, bound);
  leave(signal);
}

}  // namespace tarnwick
