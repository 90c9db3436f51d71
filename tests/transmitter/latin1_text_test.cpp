// SPDX-License-Identifier: GPL-3.0-or-later
#include "transmitter/latin1_text.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Latin1TextTest, EachCharacterBecomesOneByteAsTheWindowHoldsIt) {
  struct Case {
    std::string utf8;
    std::string latin1;
  };
  for (const Case& c : {
           Case{"CQ de G4ABC\n", "CQ de G4ABC\n"},
           Case{"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},  // e acute: a Latin-1 character
           Case{"\xC2\xA0", "\xA0"},                // no-break space
           Case{"5\xE2\x82\xAC", "5\x7F"},          // euro sign: none in Latin-1
           Case{"\xF0\x9F\x93\xBB", "\x7F"},        // a radio, beyond the basic plane
           Case{"A\xFFZ", "A\x7FZ"},                // a byte that starts nothing
           Case{"A\xC3", "A\x7F"},                  // cut short
           Case{"\xC3Z", "\x7FZ"},                  // a lead byte without its follower
           Case{"\xC0\xAF", "\x7F\x7F"},            // an overlong '/'
           Case{"\xED\xA0\x80", "\x7F\x7F\x7F"},    // a surrogate
       }) {
    EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
  }
}

}  // namespace
}  // namespace tarnwick
