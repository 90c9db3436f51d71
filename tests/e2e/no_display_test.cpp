// SPDX-License-Identifier: GPL-3.0-or-later
// The station program started where there is no display to show its window on: it says in
// one line what to do and leaves with status 1, where Qt alone would abort (status 134).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "child_process.h"
#include "environment_variable.h"
#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::EnvironmentVariable;

TEST(NoDisplay, TheStationSaysWhatToDoAndLeavesWithStatusOne) {
  const struct {
    const char* name;
    const char* platform;
    const char* display;
    const char* says;
  } cases[] = {
      {"no display at all", nullptr, nullptr, "DISPLAY is not set"},
      {"X11 asked for, no display", "xcb", nullptr, "DISPLAY is not set"},
      // Display 87: no X server of this machine listens there.
      {"a display nobody answers on", nullptr, ":87",
       "the X display ':87' (DISPLAY) does not answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const EnvironmentVariable platform("QT_QPA_PLATFORM", c.platform);
    const EnvironmentVariable display("DISPLAY", c.display);
    const EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
    testing::ChildProcess station({TARNWICK_STATION, "--folder", folder.Path().string()},
                                  folder.Path(), "tarnwick");
    const std::optional<int> status = station.Wait(30s);
    ASSERT_TRUE(status) << station.Said();
    EXPECT_EQ(*status, 1) << station.Said();
    const std::string errors = station.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line\n" << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_NE(errors.find("xvfb-run"), std::string::npos) << errors;
    EXPECT_NE(errors.find("tarnwick --headless"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "store.dat"));
  }
}

}  // namespace
}  // namespace tarnwick
