// SPDX-License-Identifier: GPL-3.0-or-later
// One contract for the station's Controls, run against the real window and against the fake
// that the logic's tests use, so that the fake cannot drift from the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "controls/window_layout.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_station.h"
#include "ui_test_support.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::FakeControls;
using testing::ShownWindow;
using testing::TempFolder;

// Each kind of window, seen through the same few questions.
struct FakeWindow {
  FakeControls controls;
  Controls& Get() { return controls; }
  std::vector<std::pair<std::string, std::string>> Boxes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& b : controls.Boxes()) out.emplace_back(b.title, b.text);
    return out;
  }
  void QueueFileChoice(std::optional<std::string> choice) { controls.QueueFileChoice(choice); }
};

struct QtWindow {
  QtWindow() { shown.Show(); }
  ShownWindow shown;
  Controls& Get() { return shown.window; }
  std::vector<std::pair<std::string, std::string>> Boxes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& b : shown.boxes) out.emplace_back(b.title, b.text);
    return out;
  }
  void QueueFileChoice(std::optional<std::string> choice) { shown.fileChoices.push_back(choice); }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

template <class Window>
class ControlsContract : public ::testing::Test {
 protected:
  Window window;
  Controls& controls = window.Get();

  void ShowPanel(Component panel) {
    controls.SetVisible(panel, true);
    controls.SetEnabled(panel, true);
  }
};

using Windows = ::testing::Types<FakeWindow, QtWindow>;
TYPED_TEST_SUITE(ControlsContract, Windows);

TYPED_TEST(ControlsContract, InsertReplacesTheSelectionAndLeavesTheCaretAfterIt) {
  const struct {
    Component box;
    const char* text;
    int selStart;
    int selLength;
    const char* insert;
    const char* expected;
    int caret;
  } cases[] = {
      {C::Memo1, "", 0, 0, "CQ", "CQ", 2},
      {C::Memo1, "HELLO", 5, 0, " K", "HELLO K", 7},
      {C::Memo1, "HELLO", 1, 3, "xy", "HxyO", 3},
      {C::Memo1, "AB", 1, 0, "1\n2", "A1\n2B", 4},
      {C::Memo1, "AB", 0, 99, "Z", "Z", 1},
      {C::Memo2, "G4ABC", 5, 0, " COM1", "G4ABC COM1", 10},
      {C::Edit9, "10:00", 0, 0, "X ", "X 10:00", 2},
      {C::Edit1, "28", 0, 2, "5", "5", 1},
  };
  Controls& c = this->controls;
  for (const auto& k : cases) {
    c.Clear(k.box);
    c.InsertText(k.box, k.text);
    c.SetSelection(k.box, k.selStart, k.selLength);
    c.InsertText(k.box, k.insert);
    EXPECT_EQ(c.Text(k.box), k.expected) << NameOf(k.box) << " " << k.text;
    EXPECT_EQ(c.SelectionStart(k.box), k.caret) << NameOf(k.box) << " " << k.text;
    EXPECT_EQ(c.SelectionLength(k.box), 0) << NameOf(k.box) << " " << k.text;
  }
}

TYPED_TEST(ControlsContract, TextLengthCountsEveryLineBreakAsOneCharacter) {
  Controls& c = this->controls;
  c.InsertText(C::Memo1, "AB\nCD\n\nE");
  EXPECT_EQ(c.TextLength(C::Memo1), 8);
  EXPECT_EQ(c.Text(C::Memo1), "AB\nCD\n\nE");
  c.SetSelection(C::Memo1, 2, 1);
  EXPECT_EQ(c.SelectedText(C::Memo1), "\n");
}

TYPED_TEST(ControlsContract, SelectionIsClippedToTheTextWithTheCaretAtItsEnd) {
  const struct {
    int start;
    int length;
    int expectedStart;
    int expectedLength;
    const char* selected;
  } cases[] = {
      {1, 2, 1, 2, "BC"}, {4, 10, 4, 2, "EF"}, {-3, 2, 0, 2, "AB"},
      {9, 1, 6, 0, ""},   {2, -1, 2, 0, ""},   {0, 6, 0, 6, "ABCDEF"},
  };
  Controls& c = this->controls;
  c.InsertText(C::Memo1, "ABCDEF");
  for (const auto& k : cases) {
    c.SetSelection(C::Memo1, k.start, k.length);
    EXPECT_EQ(c.SelectionStart(C::Memo1), k.expectedStart) << k.start << "," << k.length;
    EXPECT_EQ(c.SelectionLength(C::Memo1), k.expectedLength) << k.start << "," << k.length;
    EXPECT_EQ(c.SelectedText(C::Memo1), k.selected) << k.start << "," << k.length;
  }
  // The caret stands at the end of the selection: what is typed next replaces it.
  c.SetSelection(C::Memo1, 1, 2);
  c.InsertText(C::Memo1, "-");
  EXPECT_EQ(c.Text(C::Memo1), "A-DEF");
}

TYPED_TEST(ControlsContract, CutRemovesTheSelectionFromTheText) {
  Controls& c = this->controls;
  c.InsertText(C::Memo1, "CQ DE");
  c.SetSelection(C::Memo1, 0, 1);
  c.CutSelection(C::Memo1);
  EXPECT_EQ(c.Text(C::Memo1), "Q DE");
  EXPECT_EQ(c.SelectionStart(C::Memo1), 0);
  EXPECT_EQ(c.SelectionLength(C::Memo1), 0);

  // Nothing selected: the text stays as it is.
  c.SetSelection(C::Memo1, 2, 0);
  c.CutSelection(C::Memo1);
  EXPECT_EQ(c.Text(C::Memo1), "Q DE");

  // The transmit fetch: one character at a time from the front, until the box is empty.
  std::string taken;
  while (c.TextLength(C::Memo1) > 0) {
    c.SetSelection(C::Memo1, 0, 1);
    taken += c.SelectedText(C::Memo1);
    c.CutSelection(C::Memo1);
    c.SetSelection(C::Memo1, c.TextLength(C::Memo1), 0);
  }
  EXPECT_EQ(taken, "Q DE");
}

TYPED_TEST(ControlsContract, TextsAreLatin1ByteForByte) {
  Controls& c = this->controls;
  const std::string text = "\xC9T\xE9 \xB0\xFF";
  c.InsertText(C::Memo1, text);
  EXPECT_EQ(c.Text(C::Memo1), text);
  EXPECT_EQ(c.TextLength(C::Memo1), 6);
  c.SetSelection(C::Memo1, 0, 1);
  EXPECT_EQ(c.SelectedText(C::Memo1), "\xC9");
  c.CutSelection(C::Memo1);
  EXPECT_EQ(c.Text(C::Memo1), text.substr(1));
  c.SetCaption(C::Label36, "\xC9TAT");
  EXPECT_EQ(c.Caption(C::Label36), "\xC9TAT");
}

TYPED_TEST(ControlsContract, ClearEmptiesTheBoxAndPutsTheCaretAtTheStart) {
  Controls& c = this->controls;
  EXPECT_EQ(c.Text(C::Edit2), " Sending CW Ident. Please Wait");
  c.Clear(C::Edit2);
  EXPECT_EQ(c.Text(C::Edit2), "");
  c.InsertText(C::Memo1, "ABC");
  c.Clear(C::Memo1);
  EXPECT_EQ(c.TextLength(C::Memo1), 0);
  c.InsertText(C::Memo1, "X");
  EXPECT_EQ(c.Text(C::Memo1), "X");
}

TYPED_TEST(ControlsContract, LimitedBoxesTakeOnlyWhatFits) {
  Controls& c = this->controls;
  c.InsertText(C::Edit4, "123");
  EXPECT_EQ(c.Text(C::Edit4), "12");
  c.InsertText(C::Edit6, "2026x");
  EXPECT_EQ(c.Text(C::Edit6), "2026");
  c.InsertText(C::Edit13, std::string(120, 'B'));
  EXPECT_EQ(c.TextLength(C::Edit13), 100);
}

TYPED_TEST(ControlsContract, TextOperationsLeaveOtherComponentsAlone) {
  Controls& c = this->controls;
  c.InsertText(C::Label5, "X");
  EXPECT_EQ(c.Text(C::Label5), "");
  EXPECT_EQ(c.Caption(C::Label5), "Label5");
  c.SetCaption(C::Edit1, "X");
  EXPECT_EQ(c.Caption(C::Edit1), "");
  EXPECT_EQ(c.Text(C::Edit1), "");
}

TYPED_TEST(ControlsContract, RadioGroupSelectionIsMinusOneForNone) {
  Controls& c = this->controls;
  EXPECT_EQ(c.SelectedItem(C::RadioGroup1), 0);
  EXPECT_EQ(c.SelectedItem(C::RadioGroup2), -1);
  c.SelectItem(C::RadioGroup2, 4);
  EXPECT_EQ(c.SelectedItem(C::RadioGroup2), 4);
  c.SelectItem(C::RadioGroup2, -1);
  EXPECT_EQ(c.SelectedItem(C::RadioGroup2), -1);
  c.SelectItem(C::RadioGroup1, 7);
  EXPECT_EQ(c.SelectedItem(C::RadioGroup1), 2) << "past the last item selects the last";
  c.SelectItem(C::RadioGroup1, -5);
  EXPECT_EQ(c.SelectedItem(C::RadioGroup1), -1);
  EXPECT_EQ(c.SelectedItem(C::Button4), -1);
}

TYPED_TEST(ControlsContract, SliderPositionsAreClippedToTheirRanges) {
  const struct {
    Component slider;
    int set;
    int expected;
  } cases[] = {
      {C::TrackBar1, 50, 50}, {C::TrackBar1, 0, 1},     {C::TrackBar1, 500, 100},
      {C::TrackBar3, -5, 0},  {C::TrackBar3, 100, 100}, {C::TrackBar2, 26, 25},
  };
  for (const auto& k : cases) {
    this->controls.SetPosition(k.slider, k.set);
    EXPECT_EQ(this->controls.Position(k.slider), k.expected) << NameOf(k.slider) << " " << k.set;
  }
}

TYPED_TEST(ControlsContract, StatesCaptionsAndColoursAreKept) {
  Controls& c = this->controls;
  c.SetEnabled(C::Button4, false);
  EXPECT_FALSE(c.IsEnabled(C::Button4));
  c.SetEnabled(C::Button4, true);
  EXPECT_TRUE(c.IsEnabled(C::Button4));

  // A panel's children keep their own settings while the panel is hidden and disabled.
  EXPECT_FALSE(c.IsVisible(C::Panel1));
  EXPECT_TRUE(c.IsVisible(C::BitBtn1));
  EXPECT_TRUE(c.IsEnabled(C::BitBtn1));
  this->ShowPanel(C::Panel1);
  EXPECT_TRUE(c.IsVisible(C::Panel1));
  EXPECT_TRUE(c.IsEnabled(C::Panel1));

  c.SetVisible(C::SetUp1, false);
  EXPECT_FALSE(c.IsVisible(C::SetUp1));
  c.SetEnabled(C::SendFile2, false);
  EXPECT_FALSE(c.IsEnabled(C::SendFile2));

  c.SetEnabled(C::Timer2, true);
  EXPECT_TRUE(c.IsEnabled(C::Timer2));
  c.SetEnabled(C::Timer2, false);
  EXPECT_FALSE(c.IsEnabled(C::Timer2));

  c.SetCaption(C::Label5, "658");
  EXPECT_EQ(c.Caption(C::Label5), "658");
  c.SetCaption(C::Form1, "View Recording");
  EXPECT_EQ(c.Caption(C::Form1), "View Recording");

  EXPECT_EQ(c.Colour(C::Label7), kLampGreen);
  c.SetColour(C::Label7, kRed);
  EXPECT_EQ(c.Colour(C::Label7), kRed);
}

TYPED_TEST(ControlsContract, FocusGoesOnlyToAControlThatCanTakeIt) {
  Controls& c = this->controls;
  EXPECT_EQ(c.FocusedControl(), C::Memo1);
  c.GiveFocus(C::Memo2);  // its panel is hidden
  EXPECT_EQ(c.FocusedControl(), C::Memo1);
  this->ShowPanel(C::Panel1);
  c.GiveFocus(C::Memo2);
  EXPECT_EQ(c.FocusedControl(), C::Memo2);
  c.SetEnabled(C::Button5, false);
  c.GiveFocus(C::Button5);
  EXPECT_EQ(c.FocusedControl(), C::Memo2);
  c.GiveFocus(C::Memo1);
  EXPECT_EQ(c.FocusedControl(), C::Memo1);
}

TYPED_TEST(ControlsContract, LoadFromFileTakesTheLinesOfTheFile) {
  TempFolder folder;
  const std::filesystem::path path = folder.Path() / "text.txt";
  WriteFile(path, "L1\r\nL2\rL3\nL4\r\n\xE9");
  Controls& c = this->controls;
  c.InsertText(C::Memo1, "OLD");
  ASSERT_TRUE(c.LoadFromFile(C::Memo1, path.string()));
  EXPECT_EQ(c.Text(C::Memo1), "L1\nL2\nL3\nL4\n\xE9");
  EXPECT_EQ(c.SelectionStart(C::Memo1), 0);

  EXPECT_FALSE(c.LoadFromFile(C::Memo1, (folder.Path() / "missing.txt").string()));
  EXPECT_EQ(c.Text(C::Memo1), "L1\nL2\nL3\nL4\n\xE9");
}

TYPED_TEST(ControlsContract, SaveToFileWritesLineBreaksAsCrLfAndNoLineEnd) {
  TempFolder folder;
  const std::filesystem::path path = folder.Path() / "QUAMBIX.INI";
  Controls& c = this->controls;
  c.InsertText(C::Memo2, "NOCALL  COM1");
  ASSERT_TRUE(c.SaveToFile(C::Memo2, path.string()));
  EXPECT_EQ(ReadFile(path), "NOCALL  COM1");

  c.Clear(C::Memo2);
  c.InsertText(C::Memo2, "G4\nABC\xE9");
  ASSERT_TRUE(c.SaveToFile(C::Memo2, path.string()));
  EXPECT_EQ(ReadFile(path), "G4\r\nABC\xE9");

  EXPECT_FALSE(c.SaveToFile(C::Memo2, (folder.Path() / "no" / "such" / "file").string()));
}

TYPED_TEST(ControlsContract, MessageBoxesAndTheFileDialogAnswer) {
  Controls& c = this->controls;
  c.MessageBox(kStationTitle, "No Callsign !\nRun Set Up if you want to Transmit");
  ASSERT_EQ(this->window.Boxes().size(), 1u);
  EXPECT_EQ(this->window.Boxes()[0].first, "Halvaren Tarnwick Program");
  EXPECT_EQ(this->window.Boxes()[0].second, "No Callsign !\nRun Set Up if you want to Transmit");

  this->window.QueueFileChoice("/tmp/cq.txt");
  this->window.QueueFileChoice(std::nullopt);
  EXPECT_EQ(c.ChooseFile(C::OpenDialog1), "/tmp/cq.txt");
  EXPECT_EQ(c.ChooseFile(C::OpenDialog1), std::nullopt);
}

// Both windows start alike, component by component.
TEST(ControlsStart, TheFakeStartsAsTheWindowDoes) {
  FakeControls fake;
  ShownWindow qt;
  qt.Show();
  const Controls& real = qt.window;
  for (int i = 0; i < kComponentCount; ++i) {
    const Component c = static_cast<Component>(i);
    SCOPED_TRACE(std::string(NameOf(c)));
    EXPECT_EQ(fake.IsEnabled(c), real.IsEnabled(c));
    EXPECT_EQ(fake.IsVisible(c), real.IsVisible(c));
    EXPECT_EQ(fake.Caption(c), real.Caption(c));
    EXPECT_EQ(fake.Text(c), real.Text(c));
    EXPECT_EQ(fake.SelectionStart(c), real.SelectionStart(c));
    EXPECT_EQ(fake.SelectionLength(c), real.SelectionLength(c));
    EXPECT_EQ(fake.SelectedItem(c), real.SelectedItem(c));
    EXPECT_EQ(fake.Position(c), real.Position(c));
  }
  for (const layout::ColourLayout& colour : layout::kColours) {
    if (!colour.background) continue;
    EXPECT_EQ(fake.Colour(colour.component), real.Colour(colour.component))
        << NameOf(colour.component);
  }
  EXPECT_EQ(fake.FocusedControl(), real.FocusedControl());
}

}  // namespace
}  // namespace tarnwick
