#include "ui/exit_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace tarnwick {

namespace {

sigset_t ExitSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

ExitSignals::ExitSignals() {
  const sigset_t set = ExitSignalSet();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    // Without a way to read them, blocked signals would never end the station at all.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

ExitSignals::~ExitSignals() {
  notifier_.reset();
  if (fd_ >= 0) close(fd_);
}

void ExitSignals::Watch(std::function<void(int)> leave) {
  if (fd_ < 0) return;
  leave_ = std::move(leave);
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

void ExitSignals::Drain() {
  signalfd_siginfo info{};
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (leave_) leave_(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace tarnwick
