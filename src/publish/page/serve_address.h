// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>

namespace tarnwick {

// Where the station's page listens: an address of this machine and a port.
struct ServeAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string host;  // as written in the page's address: "127.0.0.1", "[::1]"
  int port = 0;      // 0 lets the system choose one
};

// Reads "PORT" or "ADDRESS:PORT" ("8080", "192.168.1.5:8080", "0.0.0.0:8080", "[::1]:8080",
// "localhost:8080"). Without an address the page is for this machine only (127.0.0.1): it is
// shown on the network only when the operator names an address that reaches it. The address is
// numeric ("localhost" aside): a name would be looked up on some network the station cannot
// see. False, with `error` one line, for anything else.
bool ParseServeAddress(std::string_view text, ServeAddress& where, std::string& error);

}  // namespace tarnwick
