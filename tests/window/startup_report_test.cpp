// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up time report: one line at the window's first paint when asked for, else silence.
#include "window/startup_report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QWidget>
#include <regex>
#include <string>

#include "ui_test_support.h"

namespace tarnwick {
namespace {

std::string StderrOfShowing(bool asked) {
  if (asked) {
    setenv("TARNWICK_STARTUP_REPORT", "1", 1);
  } else {
    unsetenv("TARNWICK_STARTUP_REPORT");
  }
  QWidget window;
  window.resize(200, 100);
  ::testing::internal::CaptureStderr();
  {
    const StartupReport report(window);
    window.show();
    testing::WaitUntil([] { return false; }, 300);
    window.update();  // a second paint is not reported again
    testing::WaitUntil([] { return false; }, 100);
  }
  unsetenv("TARNWICK_STARTUP_REPORT");
  return ::testing::internal::GetCapturedStderr();
}

TEST(StartupReport, OneLineAtTheFirstPaintWhenAskedFor) {
  const std::string told = StderrOfShowing(true);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(told, match,
                               std::regex("tarnwick: first frame painted (\\d+) ms after start\n")))
      << told;
  // The process started before this test did: some time, but not hours.
  const long ms = std::stol(match[1]);
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 3600 * 1000);
}

TEST(StartupReport, NothingWhenNotAskedFor) {
  EXPECT_EQ(StderrOfShowing(false), "");
}

}  // namespace
}  // namespace tarnwick
