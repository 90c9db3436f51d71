/*
 * Runs a table of texts through ParseConfiguration and checks the two words it takes and how many
 * it found.
 */
#include "core/configuration.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ParseConfiguration, TakesTheFirstTwoWordsWhateverSeparatesThem) {
  const struct {
    const char* text;
    const char* callsign;
    const char* port;
    // Words found, never more than two; a missing word is left empty. In the last case 17 letters
    // are cut to 14 and USB0X to 4, and both still count.
    int count;
  } cases[] = {
      {"G4ABC COM1", "G4ABC", "COM1", 2},
      {"NOCALL  COM1", "NOCALL", "COM1", 2},
      {"G4ABC\r\nCOM3\r\n", "G4ABC", "COM3", 2},
      {" \t\f\v\r\nDL1XYZ\tNONE and more", "DL1XYZ", "NONE", 2},
      {"G4ABC", "G4ABC", "", 1},
      {"   \n ", "", "", 0},
      {"", "", "", 0},
      // A word too long for its field is cut, never overrunning it.
      {"ABCDEFGHIJKLMNOPQ USB0X", "ABCDEFGHIJKLMN", "USB0", 2},
  };
  for (const auto& c : cases) {
    ConfigurationWords w = ParseConfiguration(c.text);
    EXPECT_EQ(w.callsign, c.callsign) << c.text;
    EXPECT_EQ(w.port, c.port) << c.text;
    EXPECT_EQ(w.count, c.count) << c.text;
  }
}

}  // namespace
}  // namespace tarnwick
