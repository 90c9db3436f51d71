// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarnwick::testing {

namespace {

using Clock = std::chrono::steady_clock;

int ConnectTo(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// A single send may take only part of the bytes, so the loop carries on from the first unsent one.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the test
// process; on an error the rest is dropped.
void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Matches "f" alone or followed by a space and arguments; a longer word starting with f is no dial
// read.
bool IsDialRead(const std::string& line) {
  return line == "f" || line.rfind("f ", 0) == 0;
}

}  // namespace

// There is no closing destructor: a moved-from Connection keeps the same descriptor numbers, so
// closing them there would shut the live sockets when the vector moves its elements.
struct RigProxy::Connection {
  int client = -1;
  int upstream = -1;
  std::string partial;  // of the client's next line
  bool dialAnswerDue = false;
  // An answer held back, and when it goes.
  std::string delayed;
  Clock::time_point delayedDue{};

  // The -1 left behind makes a second call harmless and marks the connection for removal at the
  // end of the pass in Serve.
  void Close() {
    if (client >= 0) ::close(client);
    if (upstream >= 0) ::close(upstream);
    client = upstream = -1;
  }
};

RigProxy::RigProxy(int upstreamPort) : upstreamPort_(upstreamPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so bind picks a free one and getsockname reads it back. On
  // failure port_ stays 0, Listening() is false and no thread starts.
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RigProxy::~RigProxy() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The lock is released by now, since Serve needs it to see stopping_. The listener is closed
  // only after the join, because Serve polls it until then.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

void RigProxy::FailNextDialRead() {
  std::lock_guard lock(mutex_);
  failNext_ = true;
}

void RigProxy::CutNextDialAnswer() {
  std::lock_guard lock(mutex_);
  cutNext_ = true;
}

void RigProxy::DelayNextDialAnswer(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delayNext_ = delay;
}

void RigProxy::Hold(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
}

void RigProxy::CutConnections() {
  std::lock_guard lock(mutex_);
  cutAll_ = true;
}

int RigProxy::DialReads() {
  std::lock_guard lock(mutex_);
  return dialReads_;
}

// Runs on the proxy's own thread, the only one to touch the connections; other threads just set
// flags under the mutex, which is not held during poll. The 10 ms poll timeout bounds how long an
// idle proxy takes to notice a flag or a delayed answer falling due.
void RigProxy::Serve() {
  std::vector<Connection> connections;
  for (;;) {
    bool held = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      if (cutAll_) {
        for (Connection& c : connections) c.Close();
        connections.clear();
        cutAll_ = false;
      }
      held = held_;
    }
    // Entry 0 is the listener; connection i has its client at 1 + 2i and its upstream at 2 + 2i,
    // so connection 1 uses entries 3 and 4.
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    if (!held) {
      for (const Connection& c : connections) {
        fds.push_back({c.client, POLLIN, 0});
        fds.push_back({c.upstream, POLLIN, 0});
      }
    }
    // Counted before accept adds a connection, which has no poll entry until the next pass. While
    // held it is 0, so delayed answers wait too.
    const std::size_t polled = held ? 0 : connections.size();
    ::poll(fds.data(), fds.size(), 10);
    if ((fds[0].revents & POLLIN) != 0) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        const int upstream = ConnectTo(upstreamPort_);
        if (upstream < 0) {
          ::close(client);
        } else {
          Connection c;
          c.client = client;
          c.upstream = upstream;
          connections.push_back(std::move(c));
        }
      }
    }
    const auto now = Clock::now();
    for (std::size_t i = 0; i < polled; ++i) {
      Connection& c = connections[i];
      if (!c.delayed.empty() && now >= c.delayedDue) {
        SendAll(c.client, c.delayed);
        c.delayed.clear();
      }
      char buffer[4096];
      if ((fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::recv(c.client, buffer, sizeof buffer, 0);
        if (n <= 0) {
          c.Close();
          // Both descriptors are closed now, so the upstream half must be skipped. The element
          // stays until the loop ends, keeping indexes in step with fds.
          continue;
        }
        c.partial.append(buffer, static_cast<std::size_t>(n));
        // One recv may bring several lines or part of one: "f\nf" handles the first "f" and keeps
        // the second in partial until its line end arrives.
        for (std::size_t end; (end = c.partial.find('\n')) != std::string::npos;) {
          const std::string line = c.partial.substr(0, end);
          c.partial.erase(0, end + 1);
          bool answerHere = false;
          if (IsDialRead(line)) {
            std::lock_guard lock(mutex_);
            ++dialReads_;
            answerHere = failNext_;
            failNext_ = false;
            // A read answered here expects nothing from upstream, so an armed cut or delay stays
            // for the next read passed on.
            c.dialAnswerDue = !answerHere;
          }
          if (std::getenv("RIG_PROXY_TRACE"))
            std::fprintf(stderr, "proxy> %s%s\n", line.c_str(),
                         answerHere ? " (answered here)" : "");
          if (answerHere) {
            SendAll(c.client, "RPRT -5\n");
          } else {
            SendAll(c.upstream, line + "\n");
          }
        }
      }
      if ((fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::recv(c.upstream, buffer, sizeof buffer, 0);
        if (n <= 0) {
          c.Close();
          continue;
        }
        std::string answer(buffer, static_cast<std::size_t>(n));
        // The first chunk from upstream after a forwarded dial read is taken as its whole answer.
        if (c.dialAnswerDue) {
          c.dialAnswerDue = false;
          std::lock_guard lock(mutex_);
          if (cutNext_) {
            cutNext_ = false;
            // "14074000\n" is 9 bytes, so 9 / 2 = 4 and "1407" goes out. With a delay armed as
            // well, the cut wins and the delay waits for a later read.
            answer = answer.substr(0, answer.size() / 2);
          } else if (delayNext_.count() > 0) {
            c.delayed = answer;
            c.delayedDue = now + delayNext_;
            delayNext_ = std::chrono::milliseconds(0);
            answer.clear();
          }
        }
        SendAll(c.client, answer);
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.client < 0; });
  }
  for (Connection& c : connections) c.Close();
}

}  // namespace tarnwick::testing
