// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/serve_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace tarnwick {

// Splits the text at its last colon, checks the port, then reads the host into a socket address,
// as IPv6 when bracketed and as IPv4 otherwise. The result is built in a local and copied to
// `where` as the last step, so a failed parse leaves the caller's value untouched and sets
// `error`.
bool ParseServeAddress(std::string_view text, ServeAddress& where, std::string& error) {
  const std::string shown(text);
  std::string host = "127.0.0.1";
  std::string_view port = text;
  // An IPv6 address has colons of its own, so the last one splits: "[::1]:8080" gives "[::1]" and
  // "8080".
  const std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  }
  int number = 0;
  // Five digits at most keep `number` within 99999, so it cannot overflow before the range check.
  bool digits = !port.empty() && port.size() <= 5;
  for (char c : port) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) number = number * 10 + (c - '0');
  }
  if (!digits || number > 65535) {
    error = "--serve needs [ADDRESS:]PORT with a port from 0 to 65535, not '" + shown + "'";
    return false;
  }
  if (host == "localhost") host = "127.0.0.1";

  ServeAddress parsed;
  parsed.port = number;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(parsed.address);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(number));
    if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6.sin6_addr) != 1) {
      error = "--serve: '" + host + "' is not an IPv6 address";
      return false;
    }
    parsed.length = sizeof(sockaddr_in6);
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(parsed.address);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(number));
    // An empty host, as in ":8080", fails here too.
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) != 1) {
      error = "--serve: '" + host +
              "' is not an address of this machine (give it in figures, e.g. 192.168.1.5, "
              "or [::1] for IPv6)";
      return false;
    }
    parsed.length = sizeof(sockaddr_in);
  }
  parsed.host = host;
  where = parsed;
  return true;
}

}  // namespace tarnwick
