// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "fakes/fake_station.h"
#include "fakes/file_nodes.h"

namespace tarnwick {
namespace {

TEST(ParseConfiguration, TakesTheFirstTwoWordsWhateverSeparatesThem) {
  const struct {
    const char* text;
    const char* callsign;
    const char* port;
    int count;
  } cases[] = {
      {"G4ABC COM1", "G4ABC", "COM1", 2},
      {"NOCALL  COM1", "NOCALL", "COM1", 2},
      {"G4ABC\r\nCOM3\r\n", "G4ABC", "COM3", 2},
      {" \t\f\v\r\nDL1XYZ\tNONE and more", "DL1XYZ", "NONE", 2},
      {"G4ABC", "G4ABC", "", 1},
      {"   \n ", "", "", 0},
      {"", "", "", 0},
      // A callsign too long for its field is cut, never overrunning it.
      {"ABCDEFGHIJKLMNOPQ NONE", "ABCDEFGHIJKLMN", "NONE", 2},
      // A port word too long is never cut to another, valid name: it keeps one character
      // more than any name has, and is refused when opened.
      {"G4ABC COM10", "G4ABC", "COM10", 2},
      {"G4ABC USB123", "G4ABC", "USB12", 2},
  };
  for (const auto& c : cases) {
    ConfigurationWords w = ParseConfiguration(c.text);
    EXPECT_EQ(w.callsign, c.callsign) << c.text;
    EXPECT_EQ(w.port, c.port) << c.text;
    EXPECT_EQ(w.count, c.count) << c.text;
  }
}

TEST(ReadConfigurationWords, ReadsOnlyARegularFile) {
  testing::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "QUAMBIX.INI";
  ConfigurationWords words;
  words.callsign = "KEPT";
  EXPECT_FALSE(ReadConfigurationWords(path, words)) << "missing";
  // A FIFO would hold the reader until someone writes into it, and is not even opened: its
  // writer would take the opening for a reader come. A folder has no words.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  {
    testing::OpenWatch watch(path);
    EXPECT_FALSE(ReadConfigurationWords(path, words)) << "FIFO";
    EXPECT_EQ(watch.Opens(), 0);
  }
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(ReadConfigurationWords(path, words)) << "folder";
  EXPECT_EQ(words.callsign, "KEPT");
  std::filesystem::remove(path);

  // Only the two words are read: a file of any size behind them costs nothing.
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(100000, ' ') << "G4ABC\r\nCOM2 ";
    out << std::string(1 << 20, 'x');
  }
  ASSERT_TRUE(ReadConfigurationWords(path, words));
  EXPECT_EQ(words.callsign, "G4ABC");
  EXPECT_EQ(words.port, "COM2");
  EXPECT_EQ(words.count, 2);
  // A word at the very end of the file is whole.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "G4ABC COM3";
  ASSERT_TRUE(ReadConfigurationWords(path, words));
  EXPECT_EQ(words.port, "COM3");
  EXPECT_EQ(words.count, 2);
}

TEST(StationConfiguration, AFifoUnderTheNameIsTreatedAsNoFile) {
  testing::FakeStation f("");
  ASSERT_EQ(mkfifo((f.folder.Path() / "QUAMBIX.INI").c_str(), 0600), 0);
  f.Start();
  ASSERT_EQ(f.controls.Boxes().size(), 1u);
  EXPECT_EQ(f.controls.Boxes()[0].text,
            "No Configuration File !\nRun Set Up if you want to Transmit");
  EXPECT_EQ(f.State().PttPort, "NONE");
}

TEST(StationConfiguration, AnOverlongPortWordOpensNoOtherPort) {
  for (const char* config : {"G4ABC COM10", "G4ABC USB12"}) {
    testing::FakeStation f(config);
    f.serial.existingPorts = {"COM1", "USB1"};
    f.Start();
    ASSERT_EQ(f.controls.Boxes().size(), 1u) << config;
    EXPECT_EQ(f.controls.Boxes()[0].text.rfind("Cannot open COM Port\n", 0), 0u) << config;
    EXPECT_EQ(f.serial.openPort, "") << config;
    EXPECT_FALSE(f.State().PortOpen) << config;
  }
}

}  // namespace
}  // namespace tarnwick
