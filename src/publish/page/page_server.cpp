// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/page_server.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "publish/page/connection_watch.h"
#include "publish/page/request_target.h"

namespace tarnwick {

namespace {

// The request line and headers of a connection must fit here; a longer one (a path of a
// megabyte) is answered with an error and dropped.
constexpr std::size_t kConnectionMemory = 16 * 1024;

// What the server keeps of one connection, on its own thread: the connection's name in the
// watch's ledger, and where the target of the request being read lies in the library's buffer
// before the library cuts it up (at its query, say).
struct ConnectionNote {
  std::uint64_t id = 0;
  const char* target = nullptr;
  std::size_t targetLength = 0;
};

ConnectionNote* NoteOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info == nullptr ? nullptr : static_cast<ConnectionNote*>(info->socket_context);
}

// The parts of the content a path may name. Nothing else is ever served.
enum class Part { Page, Status, HellPicture, WaterfallPicture, DeepPicture };

struct Route {
  std::string_view path;
  Part part;
  const char* type;
};

constexpr Route kRoutes[] = {
    {"/", Part::Page, "text/html; charset=utf-8"},
    {"/index.html", Part::Page, "text/html; charset=utf-8"},
    {"/status.txt", Part::Status, "text/plain; charset=utf-8"},
    {"/latest-hell.png", Part::HellPicture, "image/png"},
    {"/latest-waterfall.png", Part::WaterfallPicture, "image/png"},
    {"/latest-deep.png", Part::DeepPicture, "image/png"},
};

const Route* RouteOf(std::string_view path) {
  for (const Route& route : kRoutes) {
    if (route.path == path) return &route;
  }
  return nullptr;
}

const std::string* PartOf(const PageContent& content, Part part) {
  switch (part) {
    case Part::Page:
      return &content.page;
    case Part::Status:
      return &content.status;
    case Part::HellPicture:
      return content.hellPng.get();
    case Part::WaterfallPicture:
      return content.waterfallPng.get();
    case Part::DeepPicture:
      return content.deepPng.get();
  }
  return nullptr;
}

// The response's bytes stay in the published content; the response holds a share of it until
// the last byte has gone out.
void ReleaseContent(void* share) {
  delete static_cast<std::shared_ptr<const PageContent>*>(share);
}

void AddCommonHeaders(MHD_Response* response) {
  MHD_add_response_header(response, "Cache-Control", "no-cache");
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Content-Security-Policy",
                          "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
}

MHD_Result Reply(MHD_Connection* connection, unsigned status, std::string_view text,
                 const char* allow = nullptr) {
  MHD_Response* response = MHD_create_response_from_buffer(
      text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_PERSISTENT);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
  if (allow != nullptr) MHD_add_response_header(response, "Allow", allow);
  // After a request that could not be read, nothing more on the connection can be trusted to
  // start where the client meant it to.
  if (status == MHD_HTTP_BAD_REQUEST) MHD_add_response_header(response, "Connection", "close");
  AddCommonHeaders(response);
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

// The path is matched as the client sent it, percent signs and all: every route is plain
// letters, so an encoded one ("%2e%2e", "%00") names no route rather than, decoded, another
// one or a path cut short at a NUL.
std::size_t LeaveAsSent(void*, MHD_Connection*, char* text) {
  return std::strlen(text);
}

// libmicrohttpd's own messages (a client that hung up, a request too large) are about
// clients, not the station: the station's stderr is kept for the operator.
void Quiet(void*, const char*, va_list) {}

// libmicrohttpd 0.9.75 cuts the request line up in place: a NUL where the space after the
// method was, one where the space before the version was. A NUL that the client sent in the
// method or the target ends it early as a C string, so that what the library hands over does
// not run up to where the next part begins: "GET /status.txt\0.png" would be answered as
// "/status.txt". The target is taken as the library first found it (before it cut off the
// query). Where the parts do not lie in one buffer as this expects, nothing can be told, and
// the request is let through.
bool RequestLineWithoutNul(const char* method, const ConnectionNote* note, const char* version) {
  if (note == nullptr || note->target == nullptr) return true;
  const char* target = note->target;
  const char* methodEnd = method + std::strlen(method);
  if (target > methodEnd && static_cast<std::size_t>(target - method) < kConnectionMemory) {
    // Past the method's end only the spaces before the target (the first one cut to a NUL).
    for (const char* between = methodEnd + 1; between < target; ++between) {
      if (*between != ' ') return false;
    }
  }
  const char* targetEnd = target + note->targetLength;
  if (version > targetEnd && static_cast<std::size_t>(version - target) < kConnectionMemory) {
    return version == targetEnd + 1;
  }
  return true;
}

MHD_Result CountHost(void* count, MHD_ValueKind, const char* key, const char*) {
  if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) ++*static_cast<int*>(count);
  return MHD_YES;
}

// An HTTP/1.1 request names the host it is for exactly once: a proxy and the server must not
// be able to read two different hosts into one request.
bool OneHost(MHD_Connection* connection, std::string_view version) {
  if (version != MHD_HTTP_VERSION_1_1) return true;
  int hosts = 0;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &CountHost, &hosts);
  return hosts == 1;
}

}  // namespace

struct PageServer::Callbacks {
  // Every callback runs on the library's one thread.
  static MHD_Result Admit(void* server, const sockaddr* address, socklen_t) {
    return static_cast<PageServer*>(server)->watch_->Admit(address) ? MHD_YES : MHD_NO;
  }

  static void Connection(void* server, MHD_Connection* connection, void** context,
                         MHD_ConnectionNotificationCode code) {
    PageServer& self = *static_cast<PageServer*>(server);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* note = new ConnectionNote{++self.connectionsOpened_};
      *context = note;
      const MHD_ConnectionInfo* fd =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      const MHD_ConnectionInfo* from =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      self.watch_->Opened(note->id, from == nullptr ? nullptr : from->client_addr,
                          fd == nullptr ? -1 : fd->connect_fd);
      return;
    }
    auto* note = static_cast<ConnectionNote*>(*context);
    if (note == nullptr) return;
    self.watch_->Closed(note->id);
    delete note;
    *context = nullptr;
  }

  // The request line has been read: its target, before the library cuts it up.
  static void* RequestLine(void*, const char* target, MHD_Connection* connection) {
    if (ConnectionNote* note = NoteOf(connection)) {
      note->target = target;
      note->targetLength = target == nullptr ? 0 : std::strlen(target);
    }
    return nullptr;
  }

  static void Completed(void* server, MHD_Connection* connection, void**,
                        MHD_RequestTerminationCode) {
    if (ConnectionNote* note = NoteOf(connection)) {
      static_cast<PageServer*>(server)->watch_->Answered(note->id);
    }
  }

  static MHD_Result Answer(void* server, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char*, std::size_t*,
                           void** request) {
    PageServer& self = *static_cast<PageServer*>(server);
    ConnectionNote* note = NoteOf(connection);
    if (*request == nullptr && note != nullptr) {
      // The head is in: from now on the answer's time runs, not the request's.
      self.watch_->RequestWhole(note->id);
      *request = note;
    }
    if (!RequestLineWithoutNul(method, note, version) || !OneHost(connection, version)) {
      return Reply(connection, MHD_HTTP_BAD_REQUEST, "This is not a request this page can read.\n");
    }
    const std::string_view verb = method;
    if (verb != MHD_HTTP_METHOD_GET && verb != MHD_HTTP_METHOD_HEAD) {
      return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "This page can only be looked at.\n",
                   "GET, HEAD");
    }
    const Route* route = RouteOf(OriginPath(url));
    if (route == nullptr) return Reply(connection, MHD_HTTP_NOT_FOUND, "Not here.\n");
    std::shared_ptr<const PageContent> content = self.Published();
    const std::string* bytes = content ? PartOf(*content, route->part) : nullptr;
    if (bytes == nullptr || bytes->empty()) {
      return Reply(connection, MHD_HTTP_SERVICE_UNAVAILABLE,
                   route->part == Part::HellPicture || route->part == Part::WaterfallPicture ||
                           route->part == Part::DeepPicture
                       ? "No picture yet: it comes with the first grab.\n"
                       : "The station is starting.\n");
    }
    auto* share = new std::shared_ptr<const PageContent>(std::move(content));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        bytes->size(), const_cast<char*>(bytes->data()), &ReleaseContent, share);
    if (response == nullptr) {
      ReleaseContent(share);
      return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", route->type);
    AddCommonHeaders(response);
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
  }
};

PageServer::PageServer() = default;

PageServer::~PageServer() {
  // The library's thread ends first: it is the one that tells the watch of connections.
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  watch_.reset();
}

bool PageServer::Start(const ServeAddress& where, const Limits& limits, std::string& error) {
  const int family = where.address.ss_family;
  const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    error = std::string("cannot open a socket for the page: ") + std::strerror(errno);
    return false;
  }
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (family == AF_INET6) setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&where.address), where.length) != 0 ||
      listen(listener, 128) != 0) {
    error = "cannot serve the page on " + where.host + ":" + std::to_string(where.port) + ": " +
            std::strerror(errno);
    close(listener);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                   : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
  host_ = where.host;

  // One thread of the library's own polls every connection; the answers come from memory, so
  // one is plenty, and the number of clients does not decide the number of threads. A second
  // thread, the watch's, times the requests and answers.
  const auto seconds = [](unsigned n) { return std::chrono::milliseconds(n * 1000LL); };
  watch_ = std::make_unique<ConnectionWatch>(
      ConnectionLedger::Limits{limits.connections, limits.connectionsPerAddress,
                               seconds(limits.timeoutSeconds), seconds(limits.answerSeconds)});
  // The library's own cap stands above the watch's: a connection dropped to make room is still
  // open until the library's next turn, and the newcomer must not be refused for it.
  const unsigned libraryCap = limits.connections + limits.connections / 4 + 1;
  daemon_ = MHD_start_daemon(
      MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, &Callbacks::Admit, this,
      &Callbacks::Answer, this, MHD_OPTION_EXTERNAL_LOGGER, &Quiet, nullptr,
      MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, libraryCap,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.timeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_UNESCAPE_CALLBACK, &LeaveAsSent, nullptr,
      MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Connection, this, MHD_OPTION_NOTIFY_COMPLETED,
      &Callbacks::Completed, this, MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::RequestLine, this,
      // Strict about what a proxy in front might read otherwise: an HTTP/1.1 request without a
      // Host, a space inside the target or before a header's colon are refused.
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    error = "cannot start serving the page on " + Url();
    watch_.reset();
    close(listener);
    return false;
  }
  return true;
}

std::string PageServer::Url() const {
  return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

void PageServer::Publish(std::shared_ptr<const PageContent> content) {
  std::lock_guard lock(mutex_);
  content_.swap(content);
  // The content replaced is released here, after the lock: its last share may be this one.
}

std::shared_ptr<const PageContent> PageServer::Published() const {
  std::lock_guard lock(mutex_);
  return content_;
}

}  // namespace tarnwick
