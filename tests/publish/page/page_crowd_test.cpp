// SPDX-License-Identifier: GPL-3.0-or-later
// The station's page with a crowd at its door: requests that trickle in, a greedy address, and
// a proxy's many visitors from one address. Each of these waits for the server's timeouts.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "publish/page/http_client.h"
#include "publish/page/page_server.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::BodyOf;
using testing::Get;
using testing::RawConnection;
using testing::StatusOf;

using Crowd = std::vector<std::unique_ptr<RawConnection>>;

const std::string kRequest =
    "GET /status.txt HTTP/1.1\r\nHost: station\r\nX-Pad: " + std::string(200, 'p') + "\r\n\r\n";

class PageCrowdTest : public ::testing::Test {
 protected:
  void Start(const PageServer::Limits& limits) {
    ServeAddress where;
    std::string error;
    ASSERT_TRUE(ParseServeAddress("127.0.0.1:0", where, error)) << error;
    ASSERT_TRUE(server.Start(where, limits, error)) << error;
    auto content = std::make_shared<PageContent>();
    content->page = "<p>page</p>";
    content->status = "Receiving\n";
    server.Publish(content);
  }
  int Port() const { return server.Port(); }

  // Sends each connection of `crowd` the next byte of its request, `sent` bytes so far.
  static void Trickle(Crowd& crowd, std::size_t& sent) {
    for (auto& connection : crowd) connection->Send(kRequest.substr(sent, 1));
    ++sent;
  }
  static int StillOpen(Crowd& crowd) {
    int open = 0;
    for (auto& connection : crowd) open += connection->ClosedYet() ? 0 : 1;
    return open;
  }

  PageServer server;
};

// A request that trickles in a byte at a time is never silent for the timeout: it is dropped
// all the same when it has not arrived whole within that time of its connection's opening.
TEST_F(PageCrowdTest, ARequestThatTricklesInIsDroppedWhenItsTimeIsUp) {
  Start(PageServer::Limits{.timeoutSeconds = 1});
  Crowd trickling;
  trickling.push_back(std::make_unique<RawConnection>(Port()));
  // A byte every 200 ms, for as long as five timeouts (a hang guard, not a measure).
  std::size_t sent = 0;
  for (int tick = 0; tick < 25 && StillOpen(trickling) > 0; ++tick) {
    Trickle(trickling, sent);
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(StillOpen(trickling), 0) << "the server never dropped a request trickling in";
  EXPECT_LT(sent, kRequest.size()) << "the whole request was sent before the end";
  EXPECT_EQ(BodyOf(Get(Port(), "/status.txt")), "Receiving\n");
}

// Eighty clients from one address, each sending a byte of its request every half second, hold
// their connections while another request from the same address is answered; when their time
// is up they are all dropped.
TEST_F(PageCrowdTest, EightySlowClientsLeaveANormalRequestItsAnswer) {
  Start(PageServer::Limits{.timeoutSeconds = 3});
  Crowd slow;
  for (int k = 0; k < 80; ++k) {
    slow.push_back(std::make_unique<RawConnection>(Port()));
    ASSERT_TRUE(slow.back()->Connected()) << k;
  }
  std::size_t sent = 0;
  for (int tick = 0; tick < 2; ++tick) {
    Trickle(slow, sent);
    std::this_thread::sleep_for(500ms);
  }
  const std::string answer = Get(Port(), "/status.txt");
  EXPECT_EQ(StatusOf(answer), 200) << answer.substr(0, 200);
  EXPECT_EQ(BodyOf(answer), "Receiving\n");
  EXPECT_EQ(StillOpen(slow), 80) << "the slow ones were let in, and are still there";

  for (int tick = 0; tick < 20 && StillOpen(slow) > 0; ++tick) {
    Trickle(slow, sent);
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(StillOpen(slow), 0);
}

// Behind a reverse proxy every visitor comes from the proxy's address: twenty of them at once
// are all answered, and so are twenty clients fetching in parallel, again and again.
TEST_F(PageCrowdTest, AProxysVisitorsAllComeInFromItsOneAddress) {
  Start(PageServer::Limits{});
  Crowd visitors;
  const std::string head = "GET /status.txt HTTP/1.1\r\nHost: station\r\nConnection: close\r\n";
  for (int k = 0; k < 20; ++k) {
    visitors.push_back(std::make_unique<RawConnection>(Port()));
    ASSERT_TRUE(visitors.back()->Send(head)) << k;
  }
  // All twenty are open at once before any request is whole.
  for (auto& visitor : visitors) visitor->Send("\r\n");
  int answered = 0;
  for (auto& visitor : visitors) answered += StatusOf(visitor->Receive(10s)) == 200 ? 1 : 0;
  EXPECT_EQ(answered, 20);

  std::atomic<int> ok{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 20; ++c) {
    clients.emplace_back([&] {
      for (int k = 0; k < 10; ++k) ok += StatusOf(Get(Port(), "/status.txt")) == 200 ? 1 : 0;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(ok.load(), 200);
}

// One address that opens connections and sends nothing takes three quarters of the places at
// most, leaving the rest to the others; and its own newcomer takes the place of its oldest
// idle one, so that it is not refused either.
TEST_F(PageCrowdTest, AGreedyAddressLeavesTheOthersTheirPlaces) {
  Start(PageServer::Limits{.timeoutSeconds = 10, .connections = 16, .connectionsPerAddress = 4});
  Crowd greedy;
  for (int k = 0; k < 30; ++k)
    greedy.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
  std::this_thread::sleep_for(300ms);
  EXPECT_LE(StillOpen(greedy), 12);
  EXPECT_GE(StillOpen(greedy), 4);

  for (int k = 0; k < 6; ++k) {
    const std::string answer = Get(Port(), "/status.txt");
    EXPECT_EQ(StatusOf(answer), 200) << "from another address, " << k;
  }
  RawConnection own(Port(), "127.0.0.2");
  ASSERT_TRUE(own.Send("GET /status.txt HTTP/1.1\r\nHost: station\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(StatusOf(own.Receive(10s)), 200) << "from the greedy address itself";
}

}  // namespace
}  // namespace tarnwick
