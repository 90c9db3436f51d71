// SPDX-License-Identifier: GPL-3.0-or-later
// Values read from files, as the station's messages show them.
#include "base/shown_value.h"

#include <gtest/gtest.h>

#include <string>

#include "base/settings_file.h"

namespace tarnwick {
namespace {

TEST(ShownValue, ShowsControlBytesEscapedAndLeavesTheRestAlone) {
  using namespace std::string_literals;
  const struct {
    std::string value;
    const char* shown;
  } cases[] = {
      {"USB Audio CODEC", "USB Audio CODEC"},
      {"N\0ONE"s, "N\\x00ONE"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x1B[2Jcard", "\\x1B[2Jcard"},  // a terminal's clear-screen, not obeyed
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"P\xC3\xA9riph\xC3\xA9rique", "P\xC3\xA9riph\xC3\xA9rique"},  // UTF-8 stands
      {"C:\\x00", "C:\\x00"},                                        // a backslash stands too
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown) << c.shown;
}

// The settings file's own complaint about a line quotes the line escaped.
TEST(ShownValue, ALineOfTheSettingsFileIsNamedEscaped) {
  const SettingsFile s = SettingsFile::Parse(std::string("bad\0line\x1B\n", 10));
  ASSERT_EQ(s.Problems().size(), 1u);
  EXPECT_EQ(s.Problems()[0], "line 1: \"bad\\x00line\\x1B\" is not a setting (key = value)");
}

}  // namespace
}  // namespace tarnwick
