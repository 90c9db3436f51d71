// The PTT kept in tarnwick.conf beside QUAMBIX.INI, the command line's PTT for one run, and the
// Set-Up panel between them: what each file says afterwards, and what the station keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/settings_file.h"
#include "fakes/fake_station.h"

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

}  // namespace
}  // namespace tarnwick
