// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "publish/page/serve_address.h"

struct MHD_Daemon;

namespace tarnwick {

class ConnectionWatch;

// What the station's page shows at one moment, made on the window's thread and handed over
// whole: the page, the status as plain text, and the newest pictures as their PNG files hold
// them (shared from one grab to the next publication, so publishing copies no picture).
struct PageContent {
  std::string page;    // text/html, UTF-8
  std::string status;  // text/plain, UTF-8
  std::shared_ptr<const std::string> hellPng;
  std::shared_ptr<const std::string> waterfallPng;
  std::shared_ptr<const std::string> deepPng;
};

// The station's read-only web page, served by libmicrohttpd on a thread of its own. It answers
// from the content last published and from nothing else: a fixed table of a few paths, each
// naming a part of that content, so nothing a request says reaches the file system or the
// station. GET and HEAD only; anything else is refused. The window's thread only ever swaps
// the published content under a short lock; however many clients come, however slowly, they
// wait on the server's threads, which give each request and each answer a time of its own and
// share the connections out between the clients' addresses.
class PageServer {
 public:
  // What a client may take of the server. A request must arrive whole within the timeout of
  // its connection's opening (or of the answer before it on a kept connection), however it
  // trickles in, and a connection silent for as long is dropped too: a slow or idle client
  // cannot keep its connection, and so one of the places, for ever. An answer has
  // `answerSeconds` to go out, however slowly the client takes it.
  //
  // Each address is sure of `connectionsPerAddress` places; it may hold more, up to three
  // quarters of them all, while the rest stay free for others. So one greedy client cannot
  // crowd the others out, while a reverse proxy, through which every visitor comes from the
  // proxy's address, has the server to itself when nobody else is there. When an address, or
  // the whole server, has no place left, the connection that has waited longest for its
  // request gives its place up to the newcomer; one whose request has arrived is never dropped
  // for another.
  struct Limits {
    unsigned timeoutSeconds = 10;
    // Enough for a proxy in front with a crowd of visitors, and for a few people and their
    // browsers' parallel fetches besides.
    unsigned connections = 256;
    unsigned connectionsPerAddress = 16;
    unsigned answerSeconds = 60;
  };

  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Listens on `where` and serves from then on. False, with `error` one line (the address in
  // use, say), when it cannot.
  bool Start(const ServeAddress& where, std::string& error) {
    return Start(where, Limits{}, error);
  }
  bool Start(const ServeAddress& where, const Limits& limits, std::string& error);
  // The port listened on: the one asked for, or the one the system chose for port 0.
  int Port() const { return port_; }
  // The page's address for a person: "http://127.0.0.1:8080/".
  std::string Url() const;

  // The content served from now on. A request being answered keeps what it took.
  void Publish(std::shared_ptr<const PageContent> content);
  // What is served now (the server's thread takes it for each request); empty before the
  // first Publish.
  std::shared_ptr<const PageContent> Published() const;

 private:
  // The library's callbacks, which reach the watch and the published content.
  struct Callbacks;

  mutable std::mutex mutex_;
  std::shared_ptr<const PageContent> content_;
  std::unique_ptr<ConnectionWatch> watch_;
  std::uint64_t connectionsOpened_ = 0;  // on the server's thread only
  MHD_Daemon* daemon_ = nullptr;
  std::string host_;
  int port_ = 0;
};

}  // namespace tarnwick
