// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT kept in tarnwick.conf beside QUAMBIX.INI, the command line's PTT for one run, and the
// Set-Up panel between them: what each file says afterwards, and what the station keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/settings_file.h"
#include "fakes/fake_station.h"
#include "keying/ptt_choice.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using C = Component;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kRig = "rigctld:localhost:4532";
constexpr const char* kById = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";

struct Keeps {
  const char* what;
  const char* ini;       // QUAMBIX.INI
  const char* conf;      // tarnwick.conf, empty for none
  const char* override;  // --ptt, the station's name for it; empty for none
  const char* ptt;       // what the station keys
};

TEST(PttSettingsTest, TheFilesAndTheCommandLineChooseThePtt) {
  const std::string confRig = std::string("ptt = rigctld:localhost:4532\n");
  const std::string confById = std::string("ptt = serial:") + kById + "\n";
  const Keeps cases[] = {
      {"QUAMBIX.INI alone", "G4ABC USB0", "", "", "USB0"},
      {"a rig, QUAMBIX.INI saying NONE", "G4ABC NONE", confRig.c_str(), "", kRig},
      {"a by-id name", "G4ABC NONE", confById.c_str(), "", kById},
      // A port word in QUAMBIX.INI (written by an older station, or by hand) wins.
      {"QUAMBIX.INI naming a port", "G4ABC COM2", confRig.c_str(), "", "COM2"},
      {"--ptt over both", "G4ABC COM2", confRig.c_str(), "cm108:/dev/hidraw0",
       "cm108:/dev/hidraw0"},
      {"--ptt none", "G4ABC COM2", "", "NONE", "NONE"},
      {"no QUAMBIX.INI", "", confRig.c_str(), "", kRig},
  };
  for (const Keeps& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStation st(c.ini);
    const auto conf = st.folder.Path() / kSettingsFileName;
    if (*c.conf != '\0') std::ofstream(conf) << c.conf;
    if (*c.override != '\0') st.station->OverridePtt(c.override);
    st.serial.existingPorts.insert(c.ptt);
    st.Start();
    EXPECT_EQ(st.State().PttPort, c.ptt);
    EXPECT_EQ(st.serial.openPort, std::string(c.ptt) == "NONE" ? "" : c.ptt);
    // Nothing of the command line is written.
    EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), c.ini);
    EXPECT_EQ(FileText(conf), c.conf);
  }
}

// The callsign for one run: the ident is built from it, nothing of it is written, the Set-Up
// panel shows the file's callsign and a callsign set there replaces the command line's; a PTT
// chosen in the window keeps the file's callsign.
TEST(PttSettingsTest, TheCommandLinesCallsignHoldsForTheRunAlone) {
  FakeStation st("G4ABC COM1");
  st.station->OverrideCallsign("E");
  st.serial.existingPorts.insert("COM2");
  st.Start();
  EXPECT_EQ(st.State().Callsign, "E");
  EXPECT_EQ(st.State().IdentTickCount, 27) << "the ident is DE E";
  std::string error;
  PttChoice com2;
  com2.kind = PttKind::Serial;
  com2.device = "COM2";
  ASSERT_TRUE(st.station->ChoosePtt(com2, error)) << error;
  EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), "G4ABC COM2");
  EXPECT_EQ(st.State().Callsign, "E") << "still this run's";

  st.station->SetUp1Click();
  EXPECT_EQ(st.controls.Text(C::Memo2), "G4ABC");
  st.station->BitBtn1Click();
  EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), "G4ABC COM2");
  EXPECT_EQ(st.State().Callsign, "G4ABC") << "the panel's callsign replaces the command line's";
  FakeStation fromTheFile("G4ABC COM1");
  fromTheFile.Start();
  EXPECT_EQ(st.State().IdentTickCount, fromTheFile.State().IdentTickCount)
      << "an ident rebuilt from it";
}

// The command line's callsign goes out in capitals, as one set on the panel does: in small
// letters the CQ sent the font's own small glyphs ("DE g4abn K" on the air), and "nocall"
// passed the check that keeps a station without a callsign off the air.
// A callsign in small letters, given on the command line or written by hand into QUAMBIX.INI,
// is taken in capitals: the font's small letters are other glyphs, and "nocall" would pass for
// a callsign set up.
TEST(PttSettingsTest, ACallsignInSmallLettersIsSentInCapitals) {
  const struct {
    const char* given;
    const char* callsign;
    const char* cq;  // the CQ call's text; null when CQ is refused
  } cases[] = {
      {"g4abc", "G4ABC", "CQ CQ CQ DE G4ABC K"},
      {"G4abc/p", "G4ABC/P", "CQ CQ CQ DE G4ABC/P K"},
      {"nocall", "NOCALL", nullptr},
  };
  for (const bool inTheFile : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.given) + (inTheFile ? " in QUAMBIX.INI" : " on the command line"));
      FakeStation st(inTheFile ? std::string(c.given) + " NONE" : std::string("G4XYZ NONE"));
      if (!inTheFile) st.station->OverrideCallsign(c.given);
      st.Start();
      EXPECT_EQ(st.State().Callsign, c.callsign);
      st.controls.ClearBoxes();
      st.station->Button6Click();
      if (c.cq != nullptr) {
        EXPECT_EQ(st.controls.Text(C::Memo1), c.cq);
        EXPECT_TRUE(st.controls.Boxes().empty());
      } else {
        EXPECT_EQ(st.controls.Text(C::Memo1), "");
        ASSERT_EQ(st.controls.Boxes().size(), 1u);
        EXPECT_EQ(st.controls.Boxes()[0].text, "No Callsign !\nRun Set Up if you want to Transmit");
      }
    }
  }
}

// A rig has no key line: the Hell elements key nothing and the Morse ident goes out as audio.
TEST(PttSettingsTest, WithARigTheIdentIsAudioAndNoKeyLineIsDriven) {
  FakeStation st("G4ABC NONE");
  st.station->OverridePtt(kRig);
  st.serial.existingPorts.insert(kRig);
  st.Start();
  st.controls.InsertText(C::Memo1, "E");
  st.station->Button4Click();
  EXPECT_TRUE(st.serial.rts) << "PTT up";
  for (int i = 0; i < 20; ++i) st.PlayOneBlock();
  st.station->Button3Click();
  EXPECT_TRUE(st.State().IdentAudioActive);
  for (int i = 0; i < 40; ++i) st.PlayOneBlock();
  for (const std::string& call : st.serial.log) EXPECT_NE(call, "dtr on");
}

// The Set-Up panel: OK without choosing an item keeps the rig (QUAMBIX.INI says NONE, the
// settings file keeps the rig); choosing a port replaces it and removes the settings line,
// leaving the rest of the file as it was.
TEST(PttSettingsTest, SetUpKeepsARigUntilAPortIsChosen) {
  FakeStation st("G4ABC NONE");
  const auto conf = st.folder.Path() / kSettingsFileName;
  std::ofstream(conf) << "# my station\nptt = rigctld:localhost:4532\nbeacon-every = 10\n";
  st.serial.existingPorts.insert(kRig);
  st.station->OverridePtt("COM3");  // for this run only
  st.Start();
  ASSERT_EQ(st.State().PttPort, "COM3");

  st.station->SetUp1Click();
  EXPECT_EQ(st.controls.SelectedItem(C::RadioGroup2), -1) << "the kept rig has no item";
  st.controls.InsertText(C::Memo2, "/P");
  st.station->BitBtn1Click();
  EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), "G4ABC/P NONE");
  EXPECT_EQ(FileText(conf), "# my station\nptt = rigctld:localhost:4532\nbeacon-every = 10\n");
  EXPECT_EQ(st.State().PttPort, "COM3") << "the command line's still holds for this run";

  st.station->SetUp1Click();
  st.controls.SelectItem(C::RadioGroup2, 1);
  st.station->BitBtn1Click();
  EXPECT_TRUE(st.controls.Boxes().empty());
  EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), "G4ABC/P COM2");
  EXPECT_EQ(FileText(conf), "# my station\nbeacon-every = 10\n");
  EXPECT_EQ(st.State().PttPort, "COM2") << "the operator's choice replaces the command line's";
  EXPECT_EQ(st.serial.openPort, "COM2");
}

PttChoice ChoiceOf(const char* text) {
  PttChoice choice;
  std::string error;
  EXPECT_TRUE(ParsePttChoice(text, choice, error)) << error;
  return choice;
}

// The PTT chosen in the window's dialog, one choice after another on the same station: the
// files say what Set Up and the settings file have always said for it, the rest of the settings
// file stays, and the station keys the new PTT at once, in place of the command line's.
TEST(PttSettingsTest, AChoiceInTheWindowIsKeptAsSetUpKeepsAPort) {
  FakeStation st("G4ABC COM1");
  const auto conf = st.folder.Path() / kSettingsFileName;
  std::ofstream(conf) << "# mine\nbeacon-every = 10\n";
  st.serial.existingPorts.insert({kRig, kById});
  st.station->OverridePtt("COM3");
  st.Start();
  const struct {
    const char* choice;
    const char* ini;
    const char* conf;
    const char* ptt;
  } steps[] = {
      {"rigctld:localhost:4532", "G4ABC NONE",
       "# mine\nbeacon-every = 10\nptt = rigctld:localhost:4532\n", kRig},
      {"serial:COM2", "G4ABC COM2", "# mine\nbeacon-every = 10\n", "COM2"},
      {"serial:/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "G4ABC NONE",
       "# mine\nbeacon-every = 10\nptt = serial:/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n",
       kById},
      {"none", "G4ABC NONE", "# mine\nbeacon-every = 10\n", "NONE"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.choice);
    std::string error;
    ASSERT_TRUE(st.station->ChoosePtt(ChoiceOf(step.choice), error)) << error;
    EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), step.ini);
    EXPECT_EQ(FileText(conf), step.conf);
    EXPECT_EQ(st.State().PttPort, step.ptt);
    EXPECT_EQ(st.station->ConfiguredPtt(), step.ptt);
    EXPECT_EQ(st.serial.openPort, std::string(step.ptt) == "NONE" ? "" : step.ptt);
  }
  EXPECT_EQ(st.State().Callsign, "G4ABC");
}

TEST(PttSettingsTest, NoChoiceIsTakenOnTheAir) {
  FakeStation st("G4ABC COM1");
  st.Start();
  st.controls.InsertText(C::Memo1, "E");
  st.station->Button4Click();
  ASSERT_TRUE(st.State().TxActive);
  const std::size_t calls = st.serial.log.size();
  std::string error;
  EXPECT_FALSE(st.station->ChoosePtt(ChoiceOf("serial:COM2"), error));
  EXPECT_NE(error.find("transmitting"), std::string::npos) << error;
  EXPECT_EQ(FileText(st.folder.Path() / "QUAMBIX.INI"), "G4ABC COM1");
  EXPECT_EQ(st.serial.log.size(), calls) << "the port is left alone";
  EXPECT_TRUE(st.serial.rts);
}

TEST(PttSettingsTest, SoundDevicesAreKeptForTheNextStart) {
  FakeStation st("G4ABC COM1");
  const auto conf = st.folder.Path() / kSettingsFileName;
  std::ofstream(conf) << "output-device = Old Card\n";
  st.Start();
  std::string error;
  ASSERT_TRUE(st.station->KeepSoundDevices("USB Audio CODEC: Audio (hw:1,0)", "", error)) << error;
  EXPECT_EQ(FileText(conf), "input-device = USB Audio CODEC: Audio (hw:1,0)\n");
  EXPECT_EQ(st.station->KeptSoundDevice(kInputDeviceSetting), "USB Audio CODEC: Audio (hw:1,0)");
  EXPECT_EQ(st.station->KeptSoundDevice(kOutputDeviceSetting), "");
  EXPECT_FALSE(st.station->KeepSoundDevices("two\nlines", "", error));
  EXPECT_EQ(FileText(conf), "input-device = USB Audio CODEC: Audio (hw:1,0)\n");
}

// Test PTT keys the PTT held with no audio, and only EndPttTest (or a transmission taking it
// over) drops it.
TEST(PttSettingsTest, ThePttTestKeysThePttAloneAndDropsIt) {
  FakeStation st("G4ABC COM1");
  st.Start();
  std::string error;
  ASSERT_TRUE(st.station->StartPttTest(error)) << error;
  EXPECT_TRUE(st.serial.rts);
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_FALSE(st.State().TxActive) << "nothing is sent";
  EXPECT_FALSE(st.station->StartPttTest(error)) << "one test at a time";
  st.station->EndPttTest();
  EXPECT_FALSE(st.serial.rts);

  // Tx ON during a test: the transmission keeps PTT up, and the test's end leaves it so.
  ASSERT_TRUE(st.station->StartPttTest(error)) << error;
  st.controls.InsertText(C::Memo1, "E");
  st.station->Button4Click();
  st.station->EndPttTest();
  EXPECT_TRUE(st.serial.rts);
  st.station->Button5Click();
}

TEST(PttSettingsTest, ThePttTestIsRefusedWithNothingToKey) {
  const struct {
    const char* what;
    const char* ini;
    bool transmitting;
    bool unplugged;  // the port goes before the test
    const char* said;
  } cases[] = {
      {"no PTT", "G4ABC NONE", false, false, "No PTT"},
      {"on the air", "G4ABC COM1", true, false, "transmitting"},
      {"a port not there", "G4ABC COM4", false, true, "not held: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStation st(c.ini);
    if (c.unplugged) st.serial.existingPorts.erase("COM4");
    st.Start();
    if (c.transmitting) {
      st.controls.InsertText(C::Memo1, "E");
      st.station->Button4Click();
    }
    std::string error;
    EXPECT_FALSE(st.station->StartPttTest(error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_FALSE(st.station->PttTestOn());
  }
}

// A port that goes as the test keys it: refused with the reason, and nothing left keyed.
TEST(PttSettingsTest, AFailedPttTestSaysWhy) {
  FakeStation st("G4ABC COM1");
  st.Start();
  st.serial.existingPorts.erase("COM1");
  std::string error;
  EXPECT_FALSE(st.station->StartPttTest(error));
  EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
  EXPECT_FALSE(st.station->PttTestOn());
  EXPECT_FALSE(st.serial.rts);
}

}  // namespace
}  // namespace tarnwick
