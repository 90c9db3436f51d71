// SPDX-License-Identifier: GPL-3.0-or-later
// The station's page server on its own: what it serves, what it refuses, and that a client,
// however it behaves, holds up neither another client nor the thread that publishes.
#include "publish/page/page_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "publish/page/http_client.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::BodyOf;
using testing::Exchange;
using testing::Get;
using testing::HeaderOf;
using testing::RawConnection;
using testing::StatusOf;

std::shared_ptr<const PageContent> Content(const std::string& tag) {
  auto content = std::make_shared<PageContent>();
  content->page = "<!DOCTYPE html><p>" + tag + "</p>";
  content->status = "Receiving " + tag + "\n";
  content->hellPng = std::make_shared<const std::string>("\x89PNG hell " + tag);
  content->waterfallPng = std::make_shared<const std::string>("\x89PNG waterfall " + tag);
  content->deepPng = std::make_shared<const std::string>("\x89PNG deep " + tag);
  return content;
}

class PageServerTest : public ::testing::Test {
 protected:
  void Start(const PageServer::Limits& limits = {}) {
    ServeAddress where;
    std::string error;
    ASSERT_TRUE(ParseServeAddress("127.0.0.1:0", where, error)) << error;
    ASSERT_TRUE(server.Start(where, limits, error)) << error;
    ASSERT_GT(server.Port(), 0);
  }
  int Port() const { return server.Port(); }

  PageServer server;
};

TEST_F(PageServerTest, ServesThePageTheStatusAndThePicturesLastPublished) {
  Start();
  EXPECT_EQ(StatusOf(Get(Port(), "/")), 503) << "nothing published yet";
  EXPECT_EQ(StatusOf(Get(Port(), "/latest-hell.png")), 503);

  server.Publish(Content("one"));
  server.Publish(Content("two"));
  const struct {
    const char* path;
    const char* type;
    std::string body;
  } routes[] = {
      {"/", "text/html; charset=utf-8", Content("two")->page},
      {"/index.html", "text/html; charset=utf-8", Content("two")->page},
      {"/status.txt", "text/plain; charset=utf-8", "Receiving two\n"},
      {"/latest-hell.png", "image/png", "\x89PNG hell two"},
      {"/latest-waterfall.png", "image/png", "\x89PNG waterfall two"},
      {"/latest-deep.png", "image/png", "\x89PNG deep two"},
      // A browser's cache-breaking query names the same picture.
      {"/latest-hell.png?grab=1797366069", "image/png", "\x89PNG hell two"},
  };
  for (const auto& route : routes) {
    const std::string answer = Get(Port(), route.path);
    EXPECT_EQ(StatusOf(answer), 200) << route.path;
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), route.type) << route.path;
    EXPECT_EQ(HeaderOf(answer, "X-Content-Type-Options"), "nosniff") << route.path;
    EXPECT_EQ(BodyOf(answer), route.body) << route.path;

    const std::string head = Get(Port(), route.path, "HEAD");
    EXPECT_EQ(StatusOf(head), 200) << route.path;
    EXPECT_EQ(HeaderOf(head, "Content-Length"), std::to_string(route.body.size())) << route.path;
    EXPECT_EQ(BodyOf(head), "") << route.path;
  }
}

// Whatever a request asks, it gets an error or nothing: never a file, never a change.
TEST_F(PageServerTest, BadRequestsGetAnErrorOrNothing) {
  // Something that is no request at all is dropped when its time is up.
  Start(PageServer::Limits{.timeoutSeconds = 1});
  server.Publish(Content("page"));
  const std::string longPath = "/" + std::string(200'000, 'a');
  const struct {
    const char* name;
    std::string request;
  } requests[] = {
      {"a file outside", "GET /etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"..", "GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {".. after a route", "GET /latest-hell.png/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"percent-encoded ..", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"percent-encoded slashes", "GET /..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a NUL after a route", "GET /latest-hell.png%00.txt HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a route in capitals", "GET /LATEST-HELL.PNG HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a doubled slash", "GET //etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"an absolute address", "GET http://x/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a long path", "GET " + longPath + " HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"a long header",
       "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(100'000, 'b') + "\r\n\r\n"},
      {"POST", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"},
      {"PUT", "PUT /latest-hell.png HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"},
      {"DELETE", "DELETE /latest-hell.png HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"OPTIONS", "OPTIONS / HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"TRACE", "TRACE / HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"CONNECT", "CONNECT localhost:22 HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 hello\r\n\r\n"},
      {"no version", "GET /\r\n\r\n"},
  };
  for (const auto& r : requests) {
    const std::string answer = Exchange(Port(), r.request, 5s);
    const int status = StatusOf(answer);
    EXPECT_TRUE(status == 0 || status >= 400) << r.name << ": " << answer.substr(0, 200);
    EXPECT_EQ(answer.find("root:"), std::string::npos) << r.name;
    if (std::string(r.name) == "POST" || std::string(r.name) == "DELETE") {
      EXPECT_EQ(status, 405) << r.name;
      EXPECT_EQ(HeaderOf(answer, "Allow"), "GET, HEAD") << r.name;
    }
  }
  // The page is as it was published, and still served.
  EXPECT_EQ(BodyOf(Get(Port(), "/latest-hell.png")), "\x89PNG hell page");
}

// Requests as browsers and proxies send them, and a few that no client should: a NUL
// anywhere in the request line is refused, not read as the path before it; the absolute form
// a proxy may pass on names the same page as the path alone; an HTTP/1.1 request names its
// host once.
TEST_F(PageServerTest, ReadsRequestsAsBrowsersAndProxiesSendThem) {
  Start();
  server.Publish(Content("page"));
  using namespace std::string_literals;
  const std::string end = "Connection: close\r\n\r\n";
  const struct {
    const char* name;
    std::string request;
    int status;
    std::string body;  // checked when not empty
  } cases[] = {
      {"a NUL after the path", "GET /status.txt\0 HTTP/1.1\r\nHost: x\r\n"s + end, 400, ""},
      {"a NUL inside the path", "GET /status.txt\0.png HTTP/1.1\r\nHost: x\r\n"s + end, 400, ""},
      {"a NUL in the query", "GET /status.txt?grab=1\0 HTTP/1.1\r\nHost: x\r\n"s + end, 400, ""},
      {"a NUL before the version", "GET /status.txt\0HTTP/1.1 HTTP/1.1\r\nHost: x\r\n"s + end, 400,
       ""},
      {"a NUL after the method", "GET\0 /status.txt HTTP/1.1\r\nHost: x\r\n"s + end, 400, ""},
      {"the absolute form", "GET http://station/status.txt HTTP/1.1\r\nHost: station\r\n" + end,
       200, "Receiving page\n"},
      {"the absolute form with a port and a query",
       "GET HTTP://Station:8080/latest-hell.png?grab=7 HTTP/1.1\r\nHost: station\r\n" + end, 200,
       "\x89PNG hell page"},
      {"the absolute form with no path", "GET https://station HTTP/1.1\r\nHost: station\r\n" + end,
       200, Content("page")->page},
      {"the absolute form of no page",
       "GET http://station/QUAMBIX.INI HTTP/1.1\r\nHost: s\r\n" + end, 404, ""},
      {"HTTP/1.1 without a host", "GET /status.txt HTTP/1.1\r\n" + end, 400, ""},
      {"HTTP/1.1 with two hosts", "GET /status.txt HTTP/1.1\r\nHost: a\r\nHost: b\r\n" + end, 400,
       ""},
      {"HTTP/1.0 without a host", "GET /status.txt HTTP/1.0\r\n\r\n", 200, "Receiving page\n"},
      {"a space before a header's colon", "GET /status.txt HTTP/1.1\r\nHost : x\r\n" + end, 400,
       ""},
  };
  for (const auto& c : cases) {
    const std::string answer = Exchange(Port(), c.request, 5s);
    EXPECT_EQ(StatusOf(answer), c.status) << c.name << ": " << answer.substr(0, 200);
    if (!c.body.empty()) {
      EXPECT_EQ(BodyOf(answer), c.body) << c.name;
    }
  }
}

// A client that never finishes its request, and a crowd of idle ones: another client is still
// answered, the publisher is never held, and the server drops them after its timeout.
TEST_F(PageServerTest, SlowAndIdleClientsHoldUpNeitherOtherClientsNorThePublisher) {
  Start(PageServer::Limits{.timeoutSeconds = 1, .connections = 64, .connectionsPerAddress = 16});
  server.Publish(Content("0"));
  RawConnection slow(Port());
  ASSERT_TRUE(slow.Connected());
  ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: "));
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int k = 0; k < 10; ++k) idle.push_back(std::make_unique<RawConnection>(Port()));

  for (int k = 1; k <= 100; ++k) server.Publish(Content(std::to_string(k)));
  EXPECT_EQ(BodyOf(Get(Port(), "/status.txt")), "Receiving 100\n");

  // Past the limit for one address, connections are refused or left unanswered, not served
  // at the cost of the station.
  for (int k = 0; k < 30; ++k) idle.push_back(std::make_unique<RawConnection>(Port()));
  server.Publish(Content("after the crowd"));

  // The server drops them all once they have said nothing for its timeout.
  slow.Receive(5s);
  EXPECT_TRUE(slow.ClosedByServer());
  for (auto& connection : idle) {
    if (!connection->Connected()) continue;
    connection->Receive(5s);
    EXPECT_TRUE(connection->ClosedByServer());
  }
  idle.clear();
  EXPECT_EQ(BodyOf(Get(Port(), "/status.txt")), "Receiving after the crowd\n");
}

// Publishing from one thread while clients take the content on the server's: every answer is
// one whole publication, never parts of two, and nothing is freed under a response.
TEST_F(PageServerTest, EveryAnswerIsOneWholePublication) {
  Start();
  server.Publish(Content("0"));
  std::atomic<bool> done{false};
  std::thread publisher([&] {
    for (int k = 1; !done; ++k) server.Publish(Content(std::to_string(k)));
  });
  std::vector<std::thread> clients;
  std::atomic<int> mixed{0};
  std::atomic<int> answered{0};
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      for (int k = 0; k < 50; ++k) {
        const std::string body = BodyOf(Get(Port(), "/latest-waterfall.png"));
        if (body.rfind("\x89PNG waterfall ", 0) != 0) ++mixed;
        ++answered;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  done = true;
  publisher.join();
  EXPECT_EQ(answered.load(), 200);
  EXPECT_EQ(mixed.load(), 0);
}

TEST(ServeAddress, ReadsAPortOrAnAddressAndAPort) {
  const struct {
    const char* text;
    const char* host;
    int port;
  } good[] = {
      {"8080", "127.0.0.1", 8080},     {"0", "127.0.0.1", 0},
      {"0.0.0.0:80", "0.0.0.0", 80},   {"192.168.1.5:8073", "192.168.1.5", 8073},
      {"localhost:9", "127.0.0.1", 9}, {"[::1]:8080", "[::1]", 8080},
      {"[::]:65535", "[::]", 65535},
  };
  for (const auto& g : good) {
    ServeAddress where;
    std::string error;
    ASSERT_TRUE(ParseServeAddress(g.text, where, error)) << g.text << ": " << error;
    EXPECT_EQ(where.host, g.host) << g.text;
    EXPECT_EQ(where.port, g.port) << g.text;
  }
  for (const char* bad : {"", "http", "65536", "-1", "80a", ":", "example.org:80", "::1:8080",
                          "[::1]", "1.2.3:80", "[1.2.3.4]:80", "123456"}) {
    ServeAddress where;
    std::string error;
    EXPECT_FALSE(ParseServeAddress(bad, where, error)) << bad;
    EXPECT_NE(error.find("--serve"), std::string::npos) << bad << ": " << error;
  }
}

TEST(PageServer, AnAddressInUseIsToldAndNothingServed) {
  ServeAddress where;
  std::string error;
  ASSERT_TRUE(ParseServeAddress("127.0.0.1:0", where, error));
  PageServer first;
  ASSERT_TRUE(first.Start(where, error)) << error;
  ASSERT_TRUE(ParseServeAddress("127.0.0.1:" + std::to_string(first.Port()), where, error));
  PageServer second;
  EXPECT_FALSE(second.Start(where, error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarnwick
