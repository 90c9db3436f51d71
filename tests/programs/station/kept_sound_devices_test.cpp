// SPDX-License-Identifier: GPL-3.0-or-later
// The sound card devices kept in the settings file, and the command line that overrides them
// for one run.
#include "programs/station/kept_sound_devices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/settings_file.h"
#include "fakes/fake_station.h"

namespace tarnwick::app {
namespace {

using tarnwick::testing::TempFolder;

TEST(KeptSoundDevicesTest, TheFileChoosesWhatTheCommandLineLeavesOpen) {
  TempFolder folder;
  const std::string kept =
      "# chosen in the window\ninput-device = USB Audio CODEC\noutput-device = 3\n";
  std::ofstream(folder.Path() / kSettingsFileName) << kept;
  const struct {
    const char* what;
    SoundOptions given;
    const char* input;
    bool inputKept;
    const char* output;
    bool outputKept;
  } cases[] = {
      {"nothing given", {}, "USB Audio CODEC", true, "3", true},
      {"--input-device", {.inputDevice = "2"}, "2", false, "3", true},
      {"--output-device", {.outputDevice = "pulse"}, "USB Audio CODEC", true, "pulse", false},
      {"--capture-wav", {.captureWav = "in.wav"}, "", false, "3", true},
      {"--playback-wav", {.playbackWav = "out.wav"}, "USB Audio CODEC", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundOptions options = c.given;
    std::string error;
    ASSERT_TRUE(UseKeptSoundDevices(folder.Path(), options, error)) << error;
    EXPECT_EQ(options.inputDevice, c.input);
    EXPECT_EQ(options.inputKept, c.inputKept);
    EXPECT_EQ(options.outputDevice, c.output);
    EXPECT_EQ(options.outputKept, c.outputKept);
  }
  std::ifstream in(folder.Path() / kSettingsFileName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept) << "nothing written";
}

TEST(KeptSoundDevicesTest, WithoutAFileTheDefaultsStand) {
  TempFolder folder;
  SoundOptions options;
  std::string error;
  ASSERT_TRUE(UseKeptSoundDevices(folder.Path(), options, error));
  EXPECT_EQ(options.inputDevice, "");
  EXPECT_EQ(options.outputDevice, "");
}

// A kept card that is not plugged in is warned of; the same name on the command line is a
// mistake that stops the start.
TEST(KeptSoundDevicesTest, AKeptDeviceThatIsNotThereIsWarnedOfNotRefused) {
  SoundOptions kept{.inputDevice = "No Such Card 42", .inputKept = true};
  const SoundDevices fromFile = MakeSoundDevices(kept);
  EXPECT_EQ(fromFile.error, "");
  ASSERT_EQ(fromFile.notes.size(), 1u);
  EXPECT_NE(fromFile.notes[0].find("\"No Such Card 42\" kept in tarnwick.conf is not there"),
            std::string::npos)
      << fromFile.notes[0];
  const SoundDevices fromOption = MakeSoundDevices(SoundOptions{.inputDevice = "No Such Card 42"});
  EXPECT_NE(fromOption.error, "");
  // A name read from the file is shown with its control bytes escaped.
  const SoundDevices escaped =
      MakeSoundDevices(SoundOptions{.inputDevice = "Card\x1B[2J\x01", .inputKept = true});
  ASSERT_EQ(escaped.notes.size(), 1u);
  EXPECT_NE(escaped.notes[0].find("\"Card\\x1B[2J\\x01\" kept in"), std::string::npos)
      << escaped.notes[0];
}

}  // namespace
}  // namespace tarnwick::app
