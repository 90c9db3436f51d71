// Ctrl-C, a kill and a closed terminal end the station by its normal way out.
#include "ui/exit_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <vector>

#include "ui_test_support.h"

namespace tarnwick {
namespace {

TEST(ExitSignals, EachSignalArrivesAsAnEventOfTheWindowsThread) {
  ExitSignals exitSignals;
  ASSERT_TRUE(exitSignals.Ok());
  std::vector<int> seen;
  exitSignals.Watch([&](int signal) { seen.push_back(signal); });
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Sent to this thread: had it not been taken over, the default action ends the test.
    ASSERT_EQ(pthread_kill(pthread_self(), signal), 0);
    EXPECT_TRUE(testing::WaitUntil([&] { return !seen.empty() && seen.back() == signal; }))
        << signal;
  }
  EXPECT_EQ(seen, (std::vector<int>{SIGINT, SIGTERM, SIGHUP}));
}

}  // namespace
}  // namespace tarnwick
