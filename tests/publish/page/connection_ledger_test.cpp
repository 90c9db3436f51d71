// SPDX-License-Identifier: GPL-3.0-or-later
// The page server's books of its connections: who may come in, who gives a place up for
// them, and whose time is up.
#include "publish/page/connection_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Time = ConnectionLedger::Time;

const Time kStart = Time() + 1000s;

// Eight places, two sure for each address, six at most for one address while others may come.
class ConnectionLedgerTest : public ::testing::Test {
 protected:
  ConnectionLedger ledger{ConnectionLedger::Limits{8, 2, 10s, 60s}};
  std::uint64_t next = 0;

  // Admits and opens a connection from `address` at `when`: its descriptor (its id plus 100),
  // or -1 when it is refused; `dropped` gets the descriptor closed for it.
  int Connect(const std::string& address, Time when, int* dropped = nullptr) {
    const ConnectionLedger::Admission admission = ledger.Admit(address);
    if (dropped != nullptr) *dropped = admission.drop;
    if (!admission.admitted) return -1;
    ++next;
    ledger.Opened(next, address, static_cast<int>(next + 100), when);
    return static_cast<int>(next + 100);
  }
};

TEST_F(ConnectionLedgerTest, OneAddressMayTakeMostPlacesWhileTheOthersKeepTheirShare) {
  // A proxy's visitors, all from one address: six places (three quarters) without a drop.
  for (int k = 0; k < 6; ++k) {
    int dropped = 0;
    EXPECT_GT(Connect("proxy", kStart + k * 1ms, &dropped), 0) << k;
    EXPECT_EQ(dropped, -1) << k;
  }
  EXPECT_EQ(ledger.HeldBy("proxy"), 6u);
  // Past that, its newcomer takes the place of its own connection that has waited longest for
  // its request, and nobody else's.
  ledger.RequestWhole(1, kStart + 5ms);  // the first is being answered: it stays
  int dropped = 0;
  EXPECT_GT(Connect("proxy", kStart + 10ms, &dropped), 0);
  EXPECT_EQ(dropped, 102);
  EXPECT_EQ(ledger.HeldBy("proxy"), 6u);

  // The two places kept free take two others, and fill the server.
  for (const char* other : {"a", "b"}) {
    int none = 0;
    EXPECT_GT(Connect(other, kStart + 20ms, &none), 0) << other;
    EXPECT_EQ(none, -1) << other;
  }
  EXPECT_EQ(ledger.Held(), 8u);
  // The server full, a third address's newcomer takes the place of whoever has waited longest
  // for a request.
  EXPECT_GT(Connect("c", kStart + 30ms, &dropped), 0);
  EXPECT_EQ(dropped, 103);
  EXPECT_EQ(ledger.Held(), 8u);
}

TEST_F(ConnectionLedgerTest, NobodyIsDroppedWhoseRequestHasArrived) {
  std::vector<int> all;
  for (int k = 0; k < 6; ++k) all.push_back(Connect("greedy", kStart));
  for (std::uint64_t id = 1; id <= 6; ++id) ledger.RequestWhole(id, kStart + 1s);
  EXPECT_EQ(Connect("greedy", kStart + 2s), -1) << "past its share, with nothing to give up";
  EXPECT_GT(Connect("other", kStart + 2s), 0);
  EXPECT_GT(Connect("other", kStart + 2s), 0);
  ledger.RequestWhole(7, kStart + 2s);
  ledger.RequestWhole(8, kStart + 2s);
  EXPECT_EQ(Connect("third", kStart + 2s), -1) << "the server full of answers on their way";
  // A connection closed frees its place at once.
  ledger.Closed(3);
  EXPECT_GT(Connect("third", kStart + 3s), 0);
}

TEST_F(ConnectionLedgerTest, ARequestHasItsTimeFromTheConnectionAndAnAnswerItsOwn) {
  EXPECT_FALSE(ledger.NextDeadline()) << "nothing to time";
  const int trickling = Connect("a", kStart);  // sends its request a byte at a time
  const int answered = Connect("a", kStart + 1s);
  const int kept = Connect("b", kStart + 2s);  // a kept connection, between two requests
  ledger.RequestWhole(2, kStart + 1500ms);
  ledger.RequestWhole(3, kStart + 2500ms);
  ledger.Answered(3, kStart + 3s);
  ASSERT_TRUE(ledger.NextDeadline());
  EXPECT_EQ(*ledger.NextDeadline(), kStart + 10s);

  EXPECT_TRUE(ledger.TakeOverdue(kStart + 10s - 1ms).empty());
  EXPECT_EQ(ledger.TakeOverdue(kStart + 10s), std::vector<int>{trickling});
  EXPECT_TRUE(ledger.TakeOverdue(kStart + 10s).empty()) << "each named once";
  EXPECT_EQ(ledger.Held(), 2u) << "the one named no longer holds a place";
  // The kept connection's next request is due ten seconds after the answer before it.
  EXPECT_EQ(*ledger.NextDeadline(), kStart + 13s);
  EXPECT_EQ(ledger.TakeOverdue(kStart + 13s), std::vector<int>{kept});
  // The answer has a minute from its request.
  EXPECT_TRUE(ledger.TakeOverdue(kStart + 61s).empty());
  EXPECT_EQ(ledger.TakeOverdue(kStart + 61500ms), std::vector<int>{answered});
  EXPECT_FALSE(ledger.NextDeadline());

  // The library's word that a connection is gone comes after: nothing is counted twice.
  ledger.Closed(1);
  ledger.Closed(2);
  ledger.Closed(3);
  ledger.Closed(3);
  EXPECT_EQ(ledger.Held(), 0u);
  EXPECT_EQ(ledger.HeldBy("a"), 0u);
  // A connection named for its time is not named again to make room.
  const int late = Connect("c", kStart + 100s);
  EXPECT_EQ(ledger.TakeOverdue(kStart + 200s), std::vector<int>{late});
  for (int k = 0; k < 6; ++k) Connect("c", kStart + 201s);
  int dropped = 0;
  EXPECT_GT(Connect("c", kStart + 202s, &dropped), 0);
  EXPECT_NE(dropped, late);
  EXPECT_NE(dropped, -1);
}

}  // namespace
}  // namespace tarnwick
