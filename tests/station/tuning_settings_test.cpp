// SPDX-License-Identifier: GPL-3.0-or-later
// The dial put right: the dial offset and the sound card's clock error kept in the settings
// file, read at start-up, and applied to what the station shows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/settings_file.h"
#include "fakes/fake_station.h"
#include "station/station.h"

namespace tarnwick {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TuningSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path Conf() const { return fake.folder.Path() / kSettingsFileName; }
  testing::FakeStation fake;
};

// Kept as the operator's lines, beside the others and their comments, a 0 as no line; taken
// at once, and by the watcher of the window.
TEST_F(TuningSettingsTest, KeepingWritesTheLinesAndTellsTheWatcher) {
  std::ofstream(Conf()) << "# my station\nptt = rigctld:localhost:4532\n";
  fake.Start();
  std::vector<Tuning> told;
  fake.station->WatchTuning([&](const Tuning& t) { told.push_back(t); });
  std::string error;
  ASSERT_TRUE(fake.station->KeepTuning(-4.5, 23.0, error)) << error;
  EXPECT_EQ(FileText(Conf()),
            "# my station\nptt = rigctld:localhost:4532\ndial-offset = -4.5\n"
            "sound-clock-ppm = 23\n");
  EXPECT_EQ(fake.State().DialOffsetHz, -4.5);
  EXPECT_EQ(fake.State().SoundClockPpm, 23.0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].dialOffsetHz, -4.5);
  EXPECT_EQ(told[0].clockPpm, 23.0);
  ASSERT_TRUE(fake.station->KeepTuning(0.0, 23.0, error)) << error;
  EXPECT_EQ(FileText(Conf()), "# my station\nptt = rigctld:localhost:4532\nsound-clock-ppm = 23\n");
  EXPECT_EQ(told.size(), 2u);
  ASSERT_TRUE(fake.station->KeepTuning(0.0, 23.0, error)) << error;
  EXPECT_EQ(told.size(), 2u) << "nothing changed, nothing told";

  EXPECT_FALSE(fake.station->KeepTuning(2e6, 0.0, error));
  EXPECT_FALSE(fake.station->KeepTuning(0.0, 1001.0, error));
  EXPECT_FALSE(fake.station->KeepTuning(std::nan(""), 0.0, error));
  EXPECT_EQ(fake.State().SoundClockPpm, 23.0) << "a refusal changes nothing";
}

// Read at start-up; a value that cannot be read is said and taken as 0.
TEST(TuningSettingsStartUp, TheKeptTuningIsReadAndABadValueSaid) {
  const struct {
    const char* conf;
    double offset;
    double ppm;
    const char* note;
  } cases[] = {
      {"dial-offset = 12.5\nsound-clock-ppm = -40\n", 12.5, -40.0, ""},
      {"dial-offset = 5 Hz\n", 0.0, 0.0,
       "tarnwick: tarnwick.conf: The dial offset is a number of hertz from -1000000 to 1000000, "
       "not '5 Hz'; the dial is taken as it reads\n"},
      {"sound-clock-ppm = 5000\n", 0.0, 0.0,
       "tarnwick: tarnwick.conf: The sound card's clock error is a number of ppm from -1000 to "
       "1000, not '5000'; the card's clock is taken as right\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    testing::FakeStation fake;
    std::ofstream(fake.folder.Path() / kSettingsFileName) << c.conf;
    fake.Start();
    EXPECT_EQ(fake.State().DialOffsetHz, c.offset);
    EXPECT_EQ(fake.State().SoundClockPpm, c.ppm);
    EXPECT_EQ(fake.notes.str(), c.note);
  }
}

// The strip's whole-hertz captions move with the card's clock where it moves them by a hertz
// or more, and stay as the station has always shown them without it.
TEST_F(TuningSettingsTest, TheStripsCaptionsFollowTheCardsClock) {
  fake.Start();
  const struct {
    double ppm;
    const char* top;
    const char* bottom;
  } cases[] = {{0.0, "658", "1347"},
               {100.0, "658", "1347"},
               {1000.0, "658", "1348"},
               {-1000.0, "657", "1345"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppm);
    std::string error;
    ASSERT_TRUE(fake.station->KeepTuning(0.0, c.ppm, error)) << error;
    EXPECT_EQ(fake.controls.Caption(Component::Label5), c.top);
    EXPECT_EQ(fake.controls.Caption(Component::Label6), c.bottom);
  }
}

}  // namespace
}  // namespace tarnwick
