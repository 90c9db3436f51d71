// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tarnwick {
namespace {

TEST(SettingsFile, ReadsKeysAndValuesAsAPersonWritesThem) {
  // A line is split at its first equals sign, so the beacon text keeps its second one. Spaces
  // around key and value go, and so does the carriage return of a DOS line ending. A hash opens a
  // comment only at the start of a line: the ones inside the device name and the beacon text
  // belong to the values.
  const SettingsFile s = SettingsFile::Parse(
      "# the radio\n"
      "ptt = rigctld:localhost:4532\n"
      "  input-device=USB Audio CODEC: #1  \r\n"
      "\n"
      "beacon-text = CQ = DE G4ABC # not a comment\n"
      "ptt = serial:/dev/ttyUSB0\n");
  EXPECT_TRUE(s.Problems().empty());
  // A later line overrides an earlier one.
  EXPECT_EQ(s.Get("ptt"), "serial:/dev/ttyUSB0");
  EXPECT_EQ(s.Get("input-device"), "USB Audio CODEC: #1");
  EXPECT_EQ(s.Get("beacon-text"), "CQ = DE G4ABC # not a comment");
  EXPECT_EQ(s.Get("output-device"), std::nullopt);
  EXPECT_EQ(s.Get("# the radio"), std::nullopt);
}

TEST(SettingsFile, NamesTheLinesItCannotRead) {
  // Three ways to be unreadable: no equals sign, nothing before it, and a space inside the key.
  // Each costs only its own line, so the good one between them still counts, and the complaints
  // come in the order of the lines, numbered from 1.
  const SettingsFile s = SettingsFile::Parse("ptt none\n= 3\ngood = 1\nbad key = 2\n");
  ASSERT_EQ(s.Problems().size(), 3u);
  EXPECT_NE(s.Problems()[0].find("line 1"), std::string::npos);
  EXPECT_NE(s.Problems()[2].find("line 4"), std::string::npos);
  EXPECT_EQ(s.Get("good"), "1");
  EXPECT_EQ(s.Get("bad key"), std::nullopt);
}

TEST(SettingsFile, ChangesASettingInItsOwnLineAndKeepsEverythingElse) {
  SettingsFile s = SettingsFile::Parse(
      "# my station\nptt = none\n\n# sound\ninput-device = pulse\nstray words\n");
  // A key already there is changed where it stands, a new key goes on the end, and a removed one
  // takes its whole line with it. Comments, the blank line and even the unreadable words stay as
  // the person left them.
  ASSERT_TRUE(s.Set("ptt", "cm108:/dev/hidraw0"));
  ASSERT_TRUE(s.Set("output-device", "default"));
  s.Remove("input-device");
  EXPECT_EQ(s.Text(),
            "# my station\nptt = cm108:/dev/hidraw0\n\n# sound\nstray words\n"
            "output-device = default\n");
  // What is written reads back the same.
  const SettingsFile again = SettingsFile::Parse(s.Text());
  EXPECT_EQ(again.Get("ptt"), "cm108:/dev/hidraw0");
  EXPECT_EQ(again.Get("output-device"), "default");
}

TEST(SettingsFile, RefusesAValueOrKeyThatWouldSplitTheLine) {
  SettingsFile s;
  // Written out, the rest of such a value would be read back as a line of its own. A refused Set
  // leaves the text untouched, as the last check shows.
  EXPECT_FALSE(s.Set("beacon-text", "two\nlines"));
  EXPECT_FALSE(s.Set("beacon-text", "cr\rhere"));
  EXPECT_FALSE(s.Set("a key", "x"));
  EXPECT_FALSE(s.Set("", "x"));
  EXPECT_EQ(s.Text(), "");
}

class SettingsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so it needs an array it can change, not a
    // literal.
    char name[] = "/tmp/settings-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(SettingsFileOnDisk, AMissingFileIsEmptyAndAWrittenOneReadsBack) {
  const auto path = folder_ / kSettingsFileName;
  SettingsFile s;
  std::string error;
  // A file that is not there reads as success with no settings, so a first start needs no special
  // case.
  ASSERT_TRUE(ReadSettingsFile(path, s, error)) << error;
  EXPECT_EQ(s.Text(), "");
  ASSERT_TRUE(s.Set("ptt", "none"));
  ASSERT_TRUE(WriteSettingsFile(path, s, error)) << error;
  SettingsFile back;
  ASSERT_TRUE(ReadSettingsFile(path, back, error)) << error;
  EXPECT_EQ(back.Get("ptt"), "none");
}

TEST_F(SettingsFileOnDisk, ANameThatIsNotARegularFileIsNeitherReadNorWritten) {
  const auto fifo = folder_ / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = folder_ / "folder.conf";
  std::filesystem::create_directory(folder);
  const auto link = folder_ / "null.conf";
  std::filesystem::create_symlink("/dev/null", link);
  SettingsFile s;
  ASSERT_TRUE(s.Set("ptt", "none"));
  for (const auto& path : {fifo, folder, link}) {
    std::string error;
    SettingsFile read;
    // Neither call may wait for a writer or a reader of the FIFO.
    EXPECT_FALSE(ReadSettingsFile(path, read, error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    // Cleared so that the next check proves the write named the path itself, not that the read's
    // message was left over.
    error.clear();
    EXPECT_FALSE(WriteSettingsFile(path, s, error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  // A write that renamed a new file over the name would have put a regular file here in place of
  // the FIFO or the link.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(SettingsFileOnDisk, ALinkToAFileWritesThatFile) {
  const auto real = folder_ / "real.conf";
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // it is read.
  std::ofstream(real) << "# mine\nptt = none\n";
  const auto link = folder_ / kSettingsFileName;
  std::filesystem::create_symlink(real, link);
  SettingsFile s;
  std::string error;
  ASSERT_TRUE(ReadSettingsFile(link, s, error)) << error;
  ASSERT_TRUE(s.Set("ptt", "serial:/dev/ttyUSB0"));
  ASSERT_TRUE(WriteSettingsFile(link, s, error)) << error;
  // The new text must reach the target through the link, with the link itself left standing.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::ifstream in(real);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "# mine\nptt = serial:/dev/ttyUSB0\n");
}

}  // namespace
}  // namespace tarnwick
