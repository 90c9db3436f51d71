// SPDX-License-Identifier: GPL-3.0-or-later
// The displays chosen beside the specified ones, kept in the settings file: restored by the
// next start, written without disturbing the file's other lines, and the specified display
// wherever the file says nothing the station understands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_station.h"
#include "receiver/test_signals.h"

namespace tarnwick {
namespace {

using testing::FakeStation;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// A station started in the folder of one before it, the files as that one left them.
struct Restarted {
  explicit Restarted(const std::filesystem::path& from) {
    std::filesystem::copy_file(from / "tarnwick.conf", st.folder.Path() / "tarnwick.conf",
                               std::filesystem::copy_options::overwrite_existing);
    st.station->KeepDisplaysInSettings();
    st.station->WatchDisplays([this] { ++told; });
    st.Start();
  }
  FakeStation st;
  int told = 0;
};

TEST(DisplaySettings, TheChoicesOutliveTheStationAndTheRestAreLeftAsTheyStood) {
  FakeStation first;
  const std::filesystem::path conf = first.folder.Path() / "tarnwick.conf";
  WriteText(conf, "# my station\ninput-device = USB Audio CODEC\nbeacon-text = CQ DE G4ABC\n");
  first.station->KeepDisplaysInSettings();
  first.Start();
  EXPECT_FALSE(first.station->DeepViewShown());
  EXPECT_FALSE(first.station->Receive().DeepViewRunning());
  first.station->ShowDeepView(true);
  first.station->SetAutomaticContrast(true);
  EXPECT_TRUE(first.station->Receive().DeepViewRunning());
  EXPECT_EQ(FileText(conf),
            "# my station\ninput-device = USB Audio CODEC\nbeacon-text = CQ DE G4ABC\n"
            "deep-view = on\nhell-contrast = automatic\n");
  {
    Restarted again(first.folder.Path());
    EXPECT_TRUE(again.st.station->DeepViewShown());
    EXPECT_TRUE(again.st.station->Receive().DeepViewRunning());
    EXPECT_TRUE(again.st.station->AutomaticContrast());
    EXPECT_EQ(again.told, 1) << "the window is told what start-up restored";
  }
  first.station->ShowDeepView(false);
  first.station->SetAutomaticContrast(false);
  EXPECT_FALSE(first.station->Receive().DeepViewRunning());
  EXPECT_EQ(FileText(conf),
            "# my station\ninput-device = USB Audio CODEC\nbeacon-text = CQ DE G4ABC\n"
            "deep-view = off\nhell-contrast = sliders\n");
  Restarted off(first.folder.Path());
  EXPECT_FALSE(off.st.station->DeepViewShown());
  EXPECT_FALSE(off.st.station->AutomaticContrast());
}

// A station built for a batch job, or a test's, neither reads nor writes the settings.
TEST(DisplaySettings, AStationNotKeepingThemLeavesTheFileAlone) {
  FakeStation st;
  const std::filesystem::path conf = st.folder.Path() / "tarnwick.conf";
  WriteText(conf, "deep-view = on\n");
  st.Start();
  EXPECT_FALSE(st.station->DeepViewShown());
  st.station->SetAutomaticContrast(true);
  EXPECT_TRUE(st.station->AutomaticContrast()) << "it still holds for this run";
  EXPECT_EQ(FileText(conf), "deep-view = on\n");
}

TEST(DisplaySettings, AValueThatIsNeitherChoiceIsTheSpecifiedDisplayWithANote) {
  const struct {
    const char* text;
    const char* note;
  } cases[] = {
      {"deep-view = yes\n", "tarnwick.conf: deep-view = yes is neither on nor off; off is taken"},
      {"hell-contrast = AUTO\n",
       "tarnwick.conf: hell-contrast = AUTO is neither automatic nor sliders; sliders is taken"},
  };
  for (const auto& c : cases) {
    FakeStation st;
    WriteText(st.folder.Path() / "tarnwick.conf", c.text);
    st.station->KeepDisplaysInSettings();
    st.Start();
    EXPECT_FALSE(st.station->DeepViewShown()) << c.text;
    EXPECT_FALSE(st.station->AutomaticContrast()) << c.text;
    EXPECT_NE(st.notes.str().find(c.note), std::string::npos) << st.notes.str();
  }
}

// A settings file that cannot be written (a folder under its name; a full disk does the same):
// told once, and the choice holds for this run all the same.
TEST(DisplaySettings, ASettingsFileThatCannotBeWrittenIsToldOnceAndTheChoiceStillHolds) {
  FakeStation st;
  st.station->KeepDisplaysInSettings();
  st.Start();
  std::filesystem::create_directory(st.folder.Path() / "tarnwick.conf");
  st.controls.ClearBoxes();
  st.station->ShowDeepView(true);
  st.station->SetAutomaticContrast(true);
  ASSERT_EQ(st.controls.Boxes().size(), 1u);
  EXPECT_EQ(st.controls.Boxes()[0].text.rfind("Cannot keep the display for the next start: ", 0),
            0u)
      << st.controls.Boxes()[0].text;
  EXPECT_TRUE(st.station->DeepViewShown());
  EXPECT_TRUE(st.station->AutomaticContrast());
  // Once it can be written again, a later failure is told again.
  std::filesystem::remove(st.folder.Path() / "tarnwick.conf");
  st.station->ShowDeepView(false);
  EXPECT_EQ(st.controls.Boxes().size(), 1u);
  std::filesystem::remove(st.folder.Path() / "tarnwick.conf");
  std::filesystem::create_directory(st.folder.Path() / "tarnwick.conf");
  st.station->ShowDeepView(true);
  EXPECT_EQ(st.controls.Boxes().size(), 2u);
}

// The grabs publish the deep view, shown or not: it runs when the window shows the channels.
TEST(DisplaySettings, TheDeepViewRunsForTheGrabsWhenNotShown) {
  FakeStation st;
  st.Start();
  st.station->RunDeepViewAlways();
  EXPECT_TRUE(st.station->Receive().DeepViewRunning());
  st.station->ShowDeepView(true);
  st.station->ShowDeepView(false);
  EXPECT_FALSE(st.station->DeepViewShown());
  EXPECT_TRUE(st.station->Receive().DeepViewRunning());
  ASSERT_TRUE(st.CaptureOneBlock(testing::ToneBlock(1000.0, 3000.0, 0)));
  EXPECT_NE(st.station->Receive().Deep().Page().Generation(), 0u) << "the grabs' page";
  EXPECT_EQ(st.station->Receive().Deep().HalfPage().Generation(), 0u) << "nobody shows it";
}

}  // namespace
}  // namespace tarnwick
