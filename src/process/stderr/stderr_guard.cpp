// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/stderr/stderr_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "process/stderr/own_line_buffer.h"

namespace tarnwick::app {

namespace {

using Clock = std::chrono::steady_clock;

// How often the counts and the held lines are looked at while nothing is said; with none of
// them, the reader sleeps until something is written (an idle station's threads wake only
// when they must).
constexpr std::chrono::milliseconds kTickEvery{500};

constexpr std::string_view kPipeWasFull =
    "tarnwick: the pipe of stderr was full at times: lines written to it then were lost "
    "uncounted (a library writing faster than they could be read)";

// A descriptor of ours above the standard three, so that a process started with one of them
// closed never finds our pipe where it expects its input or output.
int Above(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

void CloseIf(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Everything of `data`, whatever it takes: this thread is the only one a stuck stderr holds up.
void WriteAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::write(fd, data.data() + sent, data.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A real stderr left non-blocking by whoever started us: waited for, not spun on.
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else {
      // Gone (a pager quit, a full disk, a descriptor that takes no writes): dropped.
      return;
    }
  }
}

}  // namespace

struct StderrGuard::Shared {
  ~Shared() {
    for (int* fd : {&real, &libraryRead, &ownRead, &ownWrite, &wake}) CloseIf(*fd);
  }

  StderrLimits limits;
  int real = -1;  // the real stderr
  int libraryRead = -1;
  int ownRead = -1;
  int ownWrite = -1;
  int wake = -1;  // an eventfd: the end is asked for
  std::unique_ptr<OwnLineBuffer> own;

  std::mutex mutex;
  std::condition_variable changed;
  std::string waiting;        // lines for the real stderr
  std::size_t pending = 0;    // bytes waiting or being written
  std::uint64_t dropped = 0;  // lines that found no room, not yet said
  std::uint64_t endsAsked = 0;
  std::uint64_t endsDone = 0;
  bool takerDone = false;

  // Lines for the real stderr, within `room` bytes of waiting (under the mutex). Lines that
  // found no room before are said first, as soon as there is room to say it.
  void Queue(std::vector<std::string>& lines, std::size_t room) {
    dropped += own->TakeDropped();
    for (std::string& line : lines) {
      if (pending + line.size() + 1 <= room) SayDropped();
      if (pending + line.size() + 1 > room) {
        ++dropped;
        continue;
      }
      pending += line.size() + 1;
      waiting += line;
      waiting += '\n';
    }
    lines.clear();
    changed.notify_all();
  }

  void SayDropped() {
    if (dropped == 0) return;
    const std::string note = "tarnwick: left out " + std::to_string(dropped) +
                             (dropped == 1 ? " line" : " lines") +
                             " of messages while stderr was not taking them\n";
    if (pending + note.size() > limits.waiting) return;
    pending += note.size();
    waiting += note;
    dropped = 0;
  }
};

StderrGuard::StderrGuard(int fd, std::ostream& own, GuardEnd end, StderrLimits limits)
    : fd_(fd), own_(own), end_(end) {
  auto shared = std::make_shared<Shared>();
  shared->limits = limits;
  shared->real = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (shared->real < 0) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    if (nowhere != fd && dup2(nowhere, fd) < 0) {
      close(nowhere);
      return;
    }
    shared->real = Above(nowhere == fd ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : nowhere);
    if (shared->real < 0) return;
  }
  int library[2];
  int ownPipe[2];
  if (pipe2(library, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (pipe2(ownPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(library[0]);
    close(library[1]);
    return;
  }
  shared->libraryRead = Above(library[0]);
  int libraryWrite = Above(library[1]);
  shared->ownRead = Above(ownPipe[0]);
  shared->ownWrite = Above(ownPipe[1]);
  shared->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (shared->libraryRead < 0 || libraryWrite < 0 || shared->ownRead < 0 || shared->ownWrite < 0 ||
      shared->wake < 0) {
    CloseIf(libraryWrite);
    return;
  }
  // As large as we may make it; the system's default otherwise.
  fcntl(libraryWrite, F_SETPIPE_SZ, kPipeBytes);
  shared->own = std::make_unique<OwnLineBuffer>(shared->ownWrite);
  // Both left to themselves: with KeepToExit they outlive the guard, to the end of the process.
  std::thread([shared] { Take(shared); }).detach();
  std::thread([shared] { Tell(shared); }).detach();
  const bool taken = dup2(libraryWrite, fd) >= 0;
  close(libraryWrite);
  if (!taken) {
    // The threads see the pipes' ends and go.
    std::lock_guard lock(shared->mutex);
    CloseIf(shared->ownWrite);
    return;
  }
  ownBefore_ = own_.rdbuf(shared->own.get());
  shared_ = std::move(shared);
}

StderrGuard::~StderrGuard() {
  if (!shared_) return;
  Shared& shared = *shared_;
  std::uint64_t asked = 0;
  {
    std::lock_guard lock(shared.mutex);
    asked = ++shared.endsAsked;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(shared.wake, &one, sizeof one);
  {
    std::unique_lock lock(shared.mutex);
    shared.changed.wait_for(lock, kTail, [&] {
      return (shared.takerDone || shared.endsDone >= asked) && shared.pending == 0;
    });
  }
  if (end_ == GuardEnd::KeepToExit) return;
  own_.rdbuf(ownBefore_);
  {
    std::lock_guard lock(shared.mutex);
    CloseIf(shared.ownWrite);
  }
  // The pipe's last write end goes with it: the threads read what is left, and end.
  dup2(shared.real, fd_);
}

void StderrGuard::Take(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  // Each source with its own counts and limits: the station's lines, and the libraries'.
  struct Source {
    int fd;
    MessageFilter filter;
    std::size_t room;
    bool open = true;
    // A pipe found full: what its writers wrote meanwhile was lost with nobody to count it.
    bool full = false;
    Clock::time_point fullTold{};
  };
  Source station{s.ownRead, MessageFilter("the station", s.limits.station), s.limits.waiting};
  Source library{s.libraryRead, MessageFilter("the libraries", s.limits.libraries),
                 s.limits.librariesWaiting};
  std::vector<std::string> lines;
  std::vector<char> chunk(64 * 1024);
  const int libraryBytes = fcntl(library.fd, F_GETPIPE_SZ);
  // One read: whether there was something.
  const auto readOnce = [&](Source& source, Clock::time_point now) {
    const ssize_t n = read(source.fd, chunk.data(), chunk.size());
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) source.open = false;
    if (n <= 0) return false;
    if (&source == &library && static_cast<std::size_t>(n) == chunk.size()) {
      int left = 0;
      ioctl(source.fd, FIONREAD, &left);
      source.full = source.full || n + left + PIPE_BUF >= libraryBytes;
    }
    source.filter.Take(std::string_view(chunk.data(), static_cast<std::size_t>(n)), now, lines);
    std::lock_guard lock(s.mutex);
    s.Queue(lines, source.room);
    return true;
  };
  const auto tick = [&](Clock::time_point now, bool atEnd) {
    for (Source* source : {&station, &library}) {
      if (atEnd) {
        source->filter.Finish(now, lines);
      } else {
        source->filter.Tick(now, lines);
      }
      // Said at once, and then at most once a minute.
      if (source->full && (source->fullTold == Clock::time_point{} ||
                           now - source->fullTold >= LineBudget::kTellEvery || atEnd)) {
        lines.emplace_back(kPipeWasFull);
        source->full = false;
        source->fullTold = now;
      }
      std::lock_guard lock(s.mutex);
      s.Queue(lines, source->room);
      if (atEnd) s.SayDropped();
    }
  };
  Clock::time_point lastTick = Clock::now();
  while (library.open || station.open) {
    pollfd fds[3] = {{station.open ? station.fd : -1, POLLIN, 0},
                     {library.open ? library.fd : -1, POLLIN, 0},
                     {s.wake, POLLIN, 0}};
    const bool ticking =
        station.filter.Waiting() || library.filter.Waiting() || station.full || library.full;
    if (poll(fds, 3, ticking ? static_cast<int>(kTickEvery.count()) : -1) < 0 && errno != EINTR) {
      break;
    }
    const Clock::time_point now = Clock::now();
    // The station's own lines first: a library's flood waits behind them, not they behind it.
    if (fds[0].revents != 0) readOnce(station, now);
    if (fds[1].revents != 0) readOnce(library, now);
    if (fds[2].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(s.wake, &count, sizeof count);
      std::uint64_t asked = 0;
      {
        std::lock_guard lock(s.mutex);
        asked = s.endsAsked;
      }
      // All that was said before the end was asked for is in the pipes by now.
      for (Source* source : {&station, &library}) {
        while (source->open && readOnce(*source, now)) {
        }
      }
      tick(now, true);
      std::lock_guard lock(s.mutex);
      s.endsDone = asked;
      s.changed.notify_all();
    }
    if (now - lastTick >= kTickEvery) {
      lastTick = now;
      tick(now, false);
    }
  }
  tick(Clock::now(), true);
  std::lock_guard lock(s.mutex);
  s.takerDone = true;
  s.changed.notify_all();
}

void StderrGuard::Tell(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  // A real stderr whose reader went away (a pager quit) must not end the station: the write
  // fails instead, and what it held is dropped.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  std::string chunk;
  for (;;) {
    {
      std::unique_lock lock(s.mutex);
      s.changed.wait(lock, [&] { return !s.waiting.empty() || s.takerDone; });
      if (s.waiting.empty()) break;
      chunk.swap(s.waiting);
    }
    WriteAll(s.real, chunk);
    std::lock_guard lock(s.mutex);
    s.pending -= chunk.size();
    chunk.clear();
    s.changed.notify_all();
  }
}

}  // namespace tarnwick::app
