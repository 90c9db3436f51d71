#include "web/page_server.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarnwick {

namespace {

// The request line and headers of a connection must fit here; a longer one (a path of a
// megabyte) is answered with an error and dropped.
constexpr std::size_t kConnectionMemory = 16 * 1024;

// The parts of the content a path may name. Nothing else is ever served.
enum class Part { Page, Status, HellPicture, WaterfallPicture };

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

MHD_Result Answer(void* server, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, std::size_t*, void**) {
  const std::string_view verb = method;
  if (verb != MHD_HTTP_METHOD_GET && verb != MHD_HTTP_METHOD_HEAD) {
    return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "This page can only be looked at.\n",
                 "GET, HEAD");
  }
  const Route* route = RouteOf(url);
  if (route == nullptr) return Reply(connection, MHD_HTTP_NOT_FOUND, "Not here.\n");
  std::shared_ptr<const PageContent> content = static_cast<PageServer*>(server)->Published();
  const std::string* bytes = content ? PartOf(*content, route->part) : nullptr;
  if (bytes == nullptr || bytes->empty()) {
    return Reply(connection, MHD_HTTP_SERVICE_UNAVAILABLE,
                 route->part == Part::HellPicture || route->part == Part::WaterfallPicture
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

}  // namespace

PageServer::~PageServer() {
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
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
      listen(listener, 32) != 0) {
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
  // one is plenty, and the number of clients does not decide the number of threads.
  daemon_ = MHD_start_daemon(
      MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &Answer, this,
      MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, limits.connections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.connectionsPerAddress,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.timeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_UNESCAPE_CALLBACK, &LeaveAsSent, nullptr,
      MHD_OPTION_EXTERNAL_LOGGER, &Quiet, nullptr, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    error = "cannot start serving the page on " + Url();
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
