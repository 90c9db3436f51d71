// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace tarnwick::testing {

// A plain TCP client for the station's page, byte for byte as the test writes the request:
// well-formed or not. It connects from `from`, another address of the loopback network
// ("127.0.0.2"), when given one: a client on another machine.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = nullptr) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from != nullptr) {
      sockaddr_in here{};
      here.sin_family = AF_INET;
      inet_pton(AF_INET, from, &here.sin_addr);
      bind(fd_, reinterpret_cast<const sockaddr*>(&here), sizeof here);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // Everything the server sends until it closes the connection, or until `limit` passes.
  std::string Receive(std::chrono::milliseconds limit) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedByServer_ = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Whether the server has closed the connection (seen by the last Receive).
  bool ClosedByServer() const { return closedByServer_; }
  // Whether the server has closed the connection by now, without waiting (a connection a
  // server has answered reads as closed only once its answer has been taken).
  bool ClosedYet() {
    if (closedByServer_) return true;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char byte;
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK);
    closedByServer_ = n <= 0;
    return closedByServer_;
  }

 private:
  int fd_ = -1;
  bool closedByServer_ = false;
};

// One request on a connection of its own, closed after it: the whole answer.
inline std::string Exchange(int port, std::string_view request,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  RawConnection connection(port);
  if (!connection.Connected() || !connection.Send(request)) return {};
  return connection.Receive(limit);
}

inline std::string Get(int port, std::string_view path, std::string_view method = "GET") {
  return Exchange(port, std::string(method) + " " + std::string(path) +
                            " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

// The status code of an answer ("HTTP/1.1 404 Not Found" gives 404), 0 for no answer.
inline int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

inline std::string BodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string{} : answer.substr(end + 4);
}

inline std::string HeaderOf(const std::string& answer, std::string_view name) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    const std::size_t colon = head.find(':', at);
    if (colon == std::string::npos) break;
    std::string key = head.substr(at, colon - at);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string want(name);
    for (char& c : want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == want) {
      const std::size_t end = head.find("\r\n", colon);
      std::string value = head.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      return value;
    }
  }
  return {};
}

}  // namespace tarnwick::testing
