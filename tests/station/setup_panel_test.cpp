// SPDX-License-Identifier: GPL-3.0-or-later
// The Set-Up panel on the station's fakes: what it shows, what OK stores and applies, what
// Cancel leaves alone, and a configuration that cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fakes/fake_station.h"
#include "fakes/file_nodes.h"
#include "fakes/test_helpers.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using C = Component;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SetUpPanelTest : public ::testing::Test {
 protected:
  void Start(const std::string& config) {
    st = std::make_unique<FakeStation>(config);
    st->Start();
    st->controls.ClearBoxes();
  }
  // Types into the callsign box as the operator does: each key through the key handler.
  void Type(const std::string& keys) {
    for (char k : keys) {
      const char typed = st->station->Memo2KeyPress(k);
      st->controls.InsertText(C::Memo2, std::string(1, typed));
    }
  }
  std::filesystem::path ConfigPath() const { return st->folder.Path() / "QUAMBIX.INI"; }
  StationState& S() { return st->State(); }

  std::unique_ptr<FakeStation> st;
};

TEST_F(SetUpPanelTest, OpensFilledFromTheStation) {
  const struct {
    const char* config;
    const char* callsign;
    int item;
  } cases[] = {
      {"", "", 4},  // no file: NONE chosen by start-up
      {"G4ABC COM3", "G4ABC", 2},
      {"G4ABC NONE", "G4ABC", 4},
      {"G4ABC USB0", "G4ABC", -1},  // no item for it: none is shown chosen
  };
  for (const auto& c : cases) {
    Start(c.config);
    // A choice left from an earlier opening does not stand for a port it is not.
    st->controls.SelectItem(C::RadioGroup2, 1);
    st->station->SetUp1Click();
    EXPECT_TRUE(st->controls.IsVisible(C::Panel1)) << c.config;
    EXPECT_TRUE(st->controls.IsEnabled(C::Panel1)) << c.config;
    EXPECT_EQ(st->controls.Text(C::Memo2), c.callsign) << c.config;
    EXPECT_EQ(st->controls.SelectionStart(C::Memo2), static_cast<int>(std::strlen(c.callsign)));
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo2) << c.config;
    EXPECT_EQ(st->controls.SelectedItem(C::RadioGroup2), c.item) << c.config;
  }
}

TEST_F(SetUpPanelTest, OkStoresTheCallsignAndThePortChosenAndAppliesThem) {
  const struct {
    const char* config;
    const char* typed;  // after the panel filled the box; "\b" empties it first
    int caret;          // where the operator leaves the caret; -1 at the end
    int item;
    const char* file;
    const char* callsign;
    const char* port;
  } cases[] = {
      {"", "", -1, 0, "NOCALL  COM1", "NOCALL", "COM1"},
      {"", "g4abc/p", -1, 1, "G4ABC/P COM2", "G4ABC/P", "COM2"},
      // Mended: a port word the panel has no item for was rewritten as NONE, losing the
      // operator's port. With no item chosen it is kept as it was.
      {"G4ABC USB0", "", -1, -1, "G4ABC USB0", "G4ABC", "USB0"},
      {"G4ABC ACM3", "/P", -1, -1, "G4ABC/P ACM3", "G4ABC/P", "ACM3"},
      // Choosing an item replaces it.
      {"G4ABC USB0", "", -1, 4, "G4ABC NONE", "G4ABC", "NONE"},
      // Mended: the port went in at the caret, inside the callsign.
      {"G4ABC COM1", "", 2, 2, "G4ABC COM3", "G4ABC", "COM3"},
      // White space around the callsign is no part of it.
      {"", " g4abc\n", -1, 3, "G4ABC COM4", "G4ABC", "COM4"},
      {"", " \n ", -1, 4, "NOCALL  NONE", "NOCALL", "NONE"},
      // The longest callsign the field holds.
      {"", "ABCDEFGHIJKLMN", -1, 4, "ABCDEFGHIJKLMN NONE", "ABCDEFGHIJKLMN", "NONE"},
  };
  for (const auto& c : cases) {
    Start(c.config);
    st->serial.existingPorts.insert({"USB0", "ACM3"});
    st->station->SetUp1Click();
    Type(c.typed);
    if (c.caret >= 0) st->controls.SetSelection(C::Memo2, c.caret, 0);
    if (c.item >= 0) st->controls.SelectItem(C::RadioGroup2, c.item);
    st->serial.log.clear();
    st->station->BitBtn1Click();

    EXPECT_EQ(FileText(ConfigPath()), c.file) << c.typed;
    EXPECT_EQ(S().Callsign, c.callsign) << c.typed;
    EXPECT_EQ(S().PttPort, c.port) << c.typed;
    EXPECT_FALSE(st->controls.IsVisible(C::Panel1));
    EXPECT_FALSE(st->controls.IsEnabled(C::Panel1));
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);
    EXPECT_TRUE(st->controls.Boxes().empty()) << c.typed;
    // The port is opened again, with both lines off; NONE opens nothing.
    if (std::string(c.port) != "NONE") {
      EXPECT_EQ(st->serial.openPort, c.port) << c.typed;
    }
    EXPECT_EQ(testing::FolderEntries(st->folder.Path()), std::vector<std::string>{"QUAMBIX.INI"})
        << "no temporary file is left beside it";
  }
}

// A callsign of two words used to be merged into one ("G4ABC P" became "G4ABCP", another
// station's call, sent in every ident and CQ), and a long one cut silently. It is refused, and
// the panel stays open with what was typed, for the operator to put right.
TEST_F(SetUpPanelTest, ACallsignOfTwoWordsOrTooLongIsRefusedAndThePanelStaysOpen) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"g4abc p", "G4ABC P"},
      {"g4 abc", "G4 ABC"},
      {"g4abc\tp", "G4ABC\tP"},
      {"g4abc\np", "G4ABC\nP"},
      {"abcdefghijklmno", "ABCDEFGHIJKLMNO"},  // fifteen characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Start("G4XYZ COM2");
    st->station->SetUp1Click();
    st->controls.Clear(C::Memo2);
    Type(c.typed);
    st->controls.SelectItem(C::RadioGroup2, 0);
    st->serial.log.clear();
    const std::int32_t ticks = S().IdentTickCount;
    st->station->BitBtn1Click();

    ASSERT_EQ(st->controls.Boxes().size(), 1u);
    EXPECT_EQ(st->controls.Boxes()[0].title, "Halvaren Tarnwick Program");
    EXPECT_EQ(st->controls.Boxes()[0].text,
              "Invalid Callsign !\nEnter one word of at most 14 characters");
    EXPECT_TRUE(st->controls.IsVisible(C::Panel1));
    EXPECT_TRUE(st->controls.IsEnabled(C::Panel1));
    EXPECT_EQ(st->controls.Text(C::Memo2), c.shown);
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo2);
    EXPECT_EQ(FileText(ConfigPath()), "G4XYZ COM2");
    EXPECT_EQ(S().Callsign, "G4XYZ");
    EXPECT_EQ(S().PttPort, "COM2");
    EXPECT_EQ(S().IdentTickCount, ticks);
    EXPECT_TRUE(st->serial.log.empty());

    // Put right, it is taken.
    st->controls.Clear(C::Memo2);
    Type("g4abc/p");
    st->station->BitBtn1Click();
    EXPECT_EQ(FileText(ConfigPath()), "G4ABC/P COM1");
    EXPECT_FALSE(st->controls.IsVisible(C::Panel1));
  }
}

TEST_F(SetUpPanelTest, OkRebuildsTheIdentFromTheNewCallsign) {
  Start("");
  ASSERT_EQ(S().IdentTickCount, 22);  // "DE " alone
  st->station->SetUp1Click();
  Type("e");
  st->station->BitBtn1Click();
  EXPECT_EQ(S().IdentTickCount, 27);  // "DE E"
}

// COM1 used to stay open after a change to NONE, its RTS still following Tx ON and Tx OFF.
TEST_F(SetUpPanelTest, ChangingToNoneClosesThePortOpenedEarlier) {
  Start("G4ABC COM1");
  ASSERT_EQ(st->serial.openPort, "COM1");
  st->station->SetUp1Click();
  st->controls.SelectItem(C::RadioGroup2, 4);
  st->serial.log.clear();
  st->station->BitBtn1Click();
  EXPECT_EQ(S().PttPort, "NONE");
  EXPECT_EQ(st->serial.openPort, "");
  EXPECT_EQ(st->serial.log, std::vector<std::string>{"close"});
  EXPECT_FALSE(S().PortOpen);
  st->serial.log.clear();
  st->station->Button4Click();
  st->station->Button5Click();
  EXPECT_TRUE(st->serial.log.empty()) << "Tx ON and Tx OFF drive no line";
}

TEST_F(SetUpPanelTest, CancelStoresNothing) {
  Start("G4ABC COM2");
  st->station->SetUp1Click();
  Type("XYZ");
  st->controls.SelectItem(C::RadioGroup2, 0);
  st->station->BitBtn2Click();
  EXPECT_EQ(FileText(ConfigPath()), "G4ABC COM2");
  EXPECT_EQ(S().Callsign, "G4ABC");
  EXPECT_EQ(S().PttPort, "COM2");
  EXPECT_FALSE(st->controls.IsVisible(C::Panel1));
  EXPECT_FALSE(st->controls.IsEnabled(C::Panel1));
  EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);
  // What was typed is gone when the panel opens again.
  st->station->SetUp1Click();
  EXPECT_EQ(st->controls.Text(C::Memo2), "G4ABC");
  EXPECT_EQ(st->controls.SelectedItem(C::RadioGroup2), 1);
}

// Only a regular file (or nothing yet) under the name is written. A FIFO used to hold the
// window until a reader came, and a link to a device had the configuration written over the
// device's first bytes; such a name is now refused without being opened at all.
TEST_F(SetUpPanelTest, ANameThatIsNoRegularFileIsReportedAndChangesNothing) {
  struct Case {
    const char* name;
    bool fifo;                         // a FIFO a reader waits on, at `fifoName`
    const char* fifoName;              // in the station's folder
    const char* linkTo;                // the configuration's name is a link to this; null for none
    std::vector<std::string> entries;  // the folder afterwards
  };
  const Case cases[] = {
      {"a folder", false, nullptr, nullptr, {"QUAMBIX.INI"}},
      {"a FIFO", true, "QUAMBIX.INI", nullptr, {"QUAMBIX.INI"}},
      {"a link to a FIFO", true, "pipe", "pipe", {"QUAMBIX.INI", "pipe"}},
      {"a link to a device", false, nullptr, "/dev/null", {"QUAMBIX.INI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    std::optional<testing::WaitingFifo> fifo;
    if (c.fifo) {
      fifo.emplace(st->folder.Path() / c.fifoName);
      ASSERT_TRUE(fifo->Ready());
    }
    if (c.linkTo != nullptr) std::filesystem::create_symlink(c.linkTo, ConfigPath());
    if (!c.fifo && c.linkTo == nullptr) std::filesystem::create_directory(ConfigPath());
    std::optional<testing::OpenWatch> watch;
    if (c.fifo) watch.emplace(st->folder.Path() / c.fifoName);

    st->station->SetUp1Click();
    Type("G4ABC");
    st->controls.SelectItem(C::RadioGroup2, 0);
    st->serial.log.clear();
    st->station->BitBtn1Click();

    // The box says which file, then why; the window puts it on stderr as one line.
    ASSERT_EQ(st->controls.Boxes().size(), 1u);
    EXPECT_EQ(st->controls.Boxes()[0].title, "Halvaren Tarnwick Program");
    const std::string& text = st->controls.Boxes()[0].text;
    EXPECT_TRUE(text.starts_with("Cannot create file " + ConfigPath().string() + "\n")) << text;
    EXPECT_EQ(S().Callsign, "");
    EXPECT_EQ(S().PttPort, "NONE");
    EXPECT_EQ(S().IdentTickCount, 22) << "the ident is not rebuilt";
    EXPECT_TRUE(st->serial.log.empty()) << "no port is opened";
    EXPECT_TRUE(st->controls.IsVisible(C::Panel1)) << "the panel stays open";
    EXPECT_EQ(st->controls.Text(C::Memo2), "G4ABC");
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo2);
    EXPECT_EQ(testing::FolderEntries(st->folder.Path()), c.entries);
    EXPECT_EQ(std::filesystem::is_symlink(ConfigPath()), c.linkTo != nullptr);
    if (c.fifo) {
      EXPECT_EQ(fifo->Received(), "");
      EXPECT_EQ(watch->Opens(), 0) << "never opened";
    }
  }
}

// OK on a full disk used to close the panel and throw the typed callsign away. The panel stays
// open with what was typed and chosen, and the same OK stores it once there is room. (A file
// size limit stands in for the full disk: a write beyond it fails as one on a full disk does.)
TEST_F(SetUpPanelTest, OkOnAFullDiskKeepsThePanelOpenWithWhatWasTyped) {
  Start("G4XYZ COM2");
  st->station->SetUp1Click();
  st->controls.Clear(C::Memo2);
  Type("g4abc/p");
  st->controls.SelectItem(C::RadioGroup2, 0);
  st->controls.ClearBoxes();
  st->serial.log.clear();
  const std::int32_t ticks = S().IdentTickCount;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit full = saved;
  full.rlim_cur = 4;  // less than any configuration text
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  st->station->BitBtn1Click();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(st->controls.Boxes().size(), 1u);
  EXPECT_TRUE(st->controls.Boxes()[0].text.starts_with("Cannot create file " +
                                                       ConfigPath().string() + "\n"))
      << st->controls.Boxes()[0].text;
  EXPECT_TRUE(st->controls.IsVisible(C::Panel1));
  EXPECT_TRUE(st->controls.IsEnabled(C::Panel1));
  EXPECT_EQ(st->controls.Text(C::Memo2), "G4ABC/P");
  EXPECT_EQ(st->controls.SelectedItem(C::RadioGroup2), 0);
  EXPECT_EQ(st->controls.FocusedControl(), C::Memo2);
  EXPECT_EQ(FileText(ConfigPath()), "G4XYZ COM2");
  EXPECT_EQ(S().Callsign, "G4XYZ");
  EXPECT_EQ(S().PttPort, "COM2");
  EXPECT_EQ(S().IdentTickCount, ticks);
  EXPECT_TRUE(st->serial.log.empty()) << "the port is left as it was";
  EXPECT_EQ(testing::FolderEntries(st->folder.Path()), std::vector<std::string>{"QUAMBIX.INI"});

  // Room again: the same OK stores what was typed and closes the panel.
  st->station->BitBtn1Click();
  EXPECT_EQ(FileText(ConfigPath()), "G4ABC/P COM1");
  EXPECT_EQ(S().Callsign, "G4ABC/P");
  EXPECT_FALSE(st->controls.IsVisible(C::Panel1));
  EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);
}

// The menu that opens the Set-Up and date/time panels is disabled on the air, but a panel
// already open used to stay usable: its OK then reopened the port mid-transmission, dropping
// and raising PTT. A transmission, started by Tx ON or by a beacon, cancels both panels.
TEST_F(SetUpPanelTest, AStartingTransmissionCancelsTheOpenPanels) {
  for (bool beacon : {false, true}) {
    SCOPED_TRACE(beacon ? "a beacon start" : "Tx ON");
    Start("G4ABC COM1");
    st->station->SetUp1Click();
    Type("XYZ");
    st->controls.SelectItem(C::RadioGroup2, 1);
    st->station->SetUpRecording1Click();
    st->controls.InsertText(C::Edit4, "21");
    st->serial.log.clear();
    if (beacon) {
      S().BeaconStartTime = st->clock.now;
      S().BeaconStartArmed = true;  // due now
      st->station->Timer4Timer();
    } else {
      st->station->Button4Click();
    }
    ASSERT_TRUE(S().TxActive);
    for (C panel : {C::Panel1, C::Panel5}) {
      EXPECT_FALSE(st->controls.IsVisible(panel)) << NameOf(panel);
      EXPECT_FALSE(st->controls.IsEnabled(panel)) << NameOf(panel);
    }
    EXPECT_EQ(st->controls.Text(C::Edit4), "");
    EXPECT_EQ(st->controls.FocusedControl(), C::Memo1);
    EXPECT_EQ(FileText(ConfigPath()), "G4ABC COM1");
    EXPECT_EQ(S().PttPort, "COM1");
    EXPECT_EQ(st->serial.log, std::vector<std::string>{"rts on"}) << "PTT raised once";
    EXPECT_FALSE(S().RecordStartArmed);
  }
}

// A callsign pasted into the box comes in without the key handler that makes capitals: OK
// stores and uses it in capitals all the same, so a pasted "nocall" is the placeholder.
TEST_F(SetUpPanelTest, APastedCallsignIsStoredInCapitals) {
  const struct {
    const char* pasted;
    const char* file;
    const char* callsign;
  } cases[] = {
      {"g4abc/p", "G4ABC/P COM1", "G4ABC/P"},
      {"nocall", "NOCALL COM1", "NOCALL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    Start("");
    st->station->SetUp1Click();
    st->controls.InsertText(C::Memo2, c.pasted);
    st->controls.SelectItem(C::RadioGroup2, 0);
    st->station->BitBtn1Click();
    EXPECT_EQ(FileText(ConfigPath()), c.file);
    EXPECT_EQ(S().Callsign, c.callsign);
  }
}

TEST_F(SetUpPanelTest, CallsignBoxTypesCapitals) {
  Start("");
  st->station->SetUp1Click();
  Type("g4abc-1 /p");
  EXPECT_EQ(st->controls.Text(C::Memo2), "G4ABC-1 /P");
}

}  // namespace
}  // namespace tarnwick
