#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "web/serve_address.h"

struct MHD_Daemon;

namespace tarnwick {

// What the station's page shows at one moment, made on the window's thread and handed over
// whole: the page, the status as plain text, and the newest pictures as their PNG files hold
// them (shared from one grab to the next publication, so publishing copies no picture).
struct PageContent {
  std::string page;    // text/html, UTF-8
  std::string status;  // text/plain, UTF-8
  std::shared_ptr<const std::string> hellPng;
  std::shared_ptr<const std::string> waterfallPng;
};

// The station's read-only web page, served by libmicrohttpd on a thread of its own. It answers
// from the content last published and from nothing else: a fixed table of a few paths, each
// naming a part of that content, so nothing a request says reaches the file system or the
// station. GET and HEAD only; anything else is refused. The window's thread only ever swaps
// the published content under a short lock; however many clients come, however slowly, they
// wait on the server's thread, which gives each connection a timeout and caps their number.
class PageServer {
 public:
  // What a client may take of the server. A client that has sent nothing for the timeout is
  // dropped, so a slow or idle one cannot keep its connection, and so one of the places, for
  // ever; past the limits new connections wait in the listen queue or are refused.
  struct Limits {
    unsigned timeoutSeconds = 10;
    // Enough for a few people and their browsers' parallel fetches.
    unsigned connections = 64;
    unsigned connectionsPerAddress = 16;
  };

  PageServer() = default;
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
  mutable std::mutex mutex_;
  std::shared_ptr<const PageContent> content_;
  MHD_Daemon* daemon_ = nullptr;
  std::string host_;
  int port_ = 0;
};

}  // namespace tarnwick
