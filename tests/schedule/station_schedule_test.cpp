// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule in the station, on the fakes, in simulated time: the operator sets the slots
// through the menus and panels, the clock runs, the poll fires every 10 s and the sound card
// plays about 27 blocks in that time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_station.h"
#include "schedule/date_entry.h"
#include "transmitter/element_queue.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::FakeStation;

std::vector<std::int16_t> ElementsOf(const std::string& text) {
  auto s = std::make_unique<StationState>();
  s->SpeedFactor = 1;
  for (char c : text) AppendGlyph(*s, static_cast<unsigned char>(c));
  return std::vector<std::int16_t>(s->ElementQueue.begin() + 1,
                                   s->ElementQueue.begin() + s->QueueCount + 1);
}

class StationScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st.Start();
    st.clock.now = {2026, 6, 20, 22, 0, 5};
    st.station->Transmit().SetIdentStarter([this] { ++idents; });
  }

  void Enter(void (Station::*menu)(), int hour, int minute) {
    (st.station.get()->*menu)();
    const std::pair<C, std::string> boxes[] = {{C::Edit4, "20"},
                                               {C::Edit5, "6"},
                                               {C::Edit6, "2026"},
                                               {C::Edit7, std::to_string(hour)},
                                               {C::Edit8, std::to_string(minute)}};
    for (const auto& [box, text] : boxes) {
      st.controls.Clear(box);
      st.controls.InsertText(box, text);
    }
    st.station->BitBtn4Click();
  }
  void SetBeaconText(const std::string& text) {
    st.controls.InsertText(C::Edit13, text);
    st.station->BitBtn5Click();
  }
  // `seconds` of the station's life: the sound card plays while transmitting, the clock runs
  // and the poll fires when its timer is on.
  void Live(int seconds) {
    for (int t = 0; t < seconds; t += 10) {
      for (int b = 0; b < 27 && s.TxActive; ++b) st.PlayOneBlock();
      st.clock.Advance(10);
      if (st.controls.IsEnabled(C::Timer4)) st.station->Timer4Timer();
    }
  }
  bool IsSilent(int block) const {
    const std::vector<std::int16_t> all = st.playback.Played();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(block) * kBlockLength;
    return std::all_of(first, first + kBlockLength, [](std::int16_t v) { return v == 0; });
  }
  std::string Memo1() const { return st.controls.Text(C::Memo1); }

  FakeStation st;
  StationState& s = st.State();
  int idents = 0;
};

TEST_F(StationScheduleTest, ABeaconSendsItsTextOnceThenIdentifiesAndArmsTheTxOff) {
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeaconText("E");
  Live(50);
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  Live(10);  // the poll at 22:01:05
  ASSERT_TRUE(s.TxActive);
  EXPECT_TRUE(st.serial.rts);
  EXPECT_EQ(Memo1(), "E");

  const int before = st.playback.BlocksPlayed();
  const std::vector<std::int16_t> elements = ElementsOf("E");
  for (int k = 0; k < 400 && !st.controls.IsEnabled(C::Timer5); ++k) st.PlayOneBlock();
  ASSERT_TRUE(st.controls.IsEnabled(C::Timer5)) << "the text ran out";
  EXPECT_EQ(idents, 1);
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_EQ(Memo1(), "");
  // The ident starts as the text runs out of the transmit box; the queued elements still go
  // out (here the ident is only counted, so they follow at once).
  while (st.playback.BlocksPlayed() < before + static_cast<int>(elements.size()) + 3) {
    ASSERT_TRUE(st.PlayOneBlock());
  }
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(IsSilent(before + b)) << b;
  for (std::size_t e = 0; e + 2 < elements.size(); ++e) {
    EXPECT_EQ(IsSilent(before + 3 + static_cast<int>(e)), elements[e] == 0) << e;
  }

  // Sent once: the seconds until Tx OFF add nothing, and the poll, with nothing armed, ends.
  Live(10);
  EXPECT_EQ(idents, 1);
  EXPECT_EQ(s.QueueCount, 0);
  EXPECT_FALSE(st.controls.IsEnabled(C::Timer4));
  EXPECT_FALSE(st.controls.IsVisible(C::Panel6));
  st.station->Transmit().TxOff();  // what the delayed Tx OFF does
  EXPECT_FALSE(st.serial.rts);
  EXPECT_FALSE(st.serial.dtr);
}

TEST_F(StationScheduleTest, ABeaconStopCutsTheTextShortAndTheRestEndsNothingAgain) {
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeaconText("EEEEEEEEEE");
  Enter(&Station::SetUpBeaconStopTime1Click, 22, 2);
  Live(60);
  ASSERT_TRUE(s.TxActive);
  Live(60);
  EXPECT_EQ(idents, 1);
  EXPECT_TRUE(st.controls.IsEnabled(C::Timer5));
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(Memo1().empty()) << "the rest of the text stays";

  for (int k = 0; k < 2000 && !Memo1().empty(); ++k) st.PlayOneBlock();
  for (int k = 0; k < 100; ++k) st.PlayOneBlock();
  EXPECT_EQ(idents, 1);
}

TEST_F(StationScheduleTest, ABeaconDueDuringATransmissionReplacesTheTextAfterASilentLead) {
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeaconText("I");
  st.controls.InsertText(C::Memo1, "EEE");
  st.station->Button4Click();
  Live(50);
  // A played buffer's refill waits for the window while the poll starts the beacon.
  ASSERT_TRUE(st.playback.PlayOne());
  st.clock.Advance(10);
  st.station->Timer4Timer();
  st.window.RunPending();
  ASSERT_TRUE(s.BeaconActive);

  const int before = st.playback.BlocksPlayed();
  const std::vector<std::int16_t> elements = ElementsOf("I");
  for (std::size_t k = 0; k < elements.size() + 3; ++k) ASSERT_TRUE(st.PlayOneBlock());
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(IsSilent(before + b)) << b;
  for (std::size_t e = 0; e + 2 < elements.size(); ++e) {
    EXPECT_EQ(IsSilent(before + 3 + static_cast<int>(e)), elements[e] == 0) << e;
  }
  EXPECT_EQ(idents, 1);
  EXPECT_TRUE(st.controls.IsEnabled(C::Timer5));
}

TEST_F(StationScheduleTest, ARecordingWindowRefusesABeaconInsideIt) {
  Enter(&Station::SetUpRecording1Click, 22, 1);
  Enter(&Station::SetUpRecordingStopTime1Click, 22, 3);
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 2);
  SetBeaconText("E");
  Live(60);
  EXPECT_TRUE(s.RecordingActive);
  Live(60);
  EXPECT_EQ(st.controls.Text(C::Edit11), "22:02 Sat Jun 20 2026Cannot Beacon if Recording");
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  Live(60);
  EXPECT_FALSE(s.RecordingActive);
  EXPECT_EQ(st.controls.Text(C::Edit9), "22:01 Sat Jun 20 2026");
  EXPECT_EQ(st.controls.Text(C::Edit10), "22:03 Sat Jun 20 2026");
  EXPECT_TRUE(st.controls.Boxes().empty());
}

// A beacon the operator ends with Tx OFF is over: its stop time and the end of a later text
// used to identify and switch off the operator's own next transmission.
TEST_F(StationScheduleTest, ABeaconEndedByTxOffLeavesTheNextTransmissionAlone) {
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeaconText("EEEEEEEEEE");
  Enter(&Station::SetUpBeaconStopTime1Click, 22, 5);
  Live(60);
  ASSERT_TRUE(s.BeaconActive);
  st.station->Button5Click();
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_EQ(st.controls.Text(C::Edit12), "") << "the strip shows no stop that will not act";

  st.controls.Clear(C::Memo1);
  st.controls.InsertText(C::Memo1, "E");
  st.station->Button4Click();
  Live(5 * 60);  // past the text's end and past 22:05
  EXPECT_TRUE(s.TxActive);
  EXPECT_EQ(idents, 0);
  EXPECT_FALSE(st.controls.IsEnabled(C::Timer5));
}

// A beacon refused because a recording runs never started, so its stop has nothing to end; it
// used to identify and switch off whatever the operator was sending at that time.
TEST_F(StationScheduleTest, TheStopOfARefusedBeaconIsDisarmed) {
  Enter(&Station::SetUpRecording1Click, 22, 1);
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 2);
  SetBeaconText("E");
  Enter(&Station::SetUpBeaconStopTime1Click, 22, 5);
  Enter(&Station::SetUpRecordingStopTime1Click, 22, 3);
  Live(2 * 60);
  ASSERT_EQ(st.controls.Text(C::Edit11), "22:02 Sat Jun 20 2026Cannot Beacon if Recording");
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_EQ(st.controls.Text(C::Edit12), "");
  Live(60);
  ASSERT_FALSE(s.RecordingActive);

  st.controls.InsertText(C::Memo1, "EEEEEEEEEE");
  st.station->Button4Click();
  Live(3 * 60);  // past 22:05
  EXPECT_TRUE(s.TxActive);
  EXPECT_EQ(idents, 0);
  EXPECT_FALSE(st.controls.IsEnabled(C::Timer5));
}

TEST_F(StationScheduleTest, ABeaconWithNoTextOnlyIdentifies) {
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  Live(60);
  ASSERT_TRUE(s.TxActive);
  ASSERT_TRUE(st.PlayOneBlock());
  EXPECT_EQ(idents, 1);
  EXPECT_TRUE(st.controls.IsEnabled(C::Timer5));
  EXPECT_EQ(s.QueueCount, 0);
}

// A whole recording window and a whole beacon passed at once, by a clock that stepped a day
// forward (the machine woke from a suspend) or behind the recording view: the recording kept
// from before is neither emptied nor added to, and the transmitter is never keyed.
TEST_F(StationScheduleTest, WindowsWhollyPassedWhenTheyFallDueLeaveTheFileAndTheRadioAlone) {
  const std::filesystem::path store = st.folder.Path() / "store.dat";
  auto bytesOf = [&] {
    std::ifstream in(store, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (bool behindTheView : {false, true}) {
    SCOPED_TRACE(behindTheView ? "behind the recording view" : "a day forward");
    std::ofstream(store, std::ios::binary) << std::string(3 * 1024, '\x41');
    st.clock.now = {2026, 6, 20, 22, 0, 5};
    Enter(&Station::SetUpRecording1Click, 22, 1);
    Enter(&Station::SetUpRecordingStopTime1Click, 22, 3);
    Enter(&Station::SetUPBeaconStartTime1Click, 22, 5);
    SetBeaconText("E");
    Enter(&Station::SetUpBeaconStopTime1Click, 22, 6);
    if (behindTheView) {
      st.station->PlayRecording1Click();
      ASSERT_FALSE(s.LiveViewActive);
      Live(10 * 60);
      st.station->Button10Click();
    } else {
      st.clock.Advance(24 * 60 * 60);
    }
    Live(10);
    Live(10);
    EXPECT_FALSE(s.RecordingActive);
    EXPECT_FALSE(s.TxActive);
    EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed ||
                 s.BeaconStopArmed);
    EXPECT_EQ(std::count(st.serial.log.begin(), st.serial.log.end(), "rts on"), 0);
    EXPECT_EQ(bytesOf(), std::string(3 * 1024, '\x41'));
    EXPECT_EQ(st.controls.Reports().size(), behindTheView ? 4u : 2u);
    EXPECT_TRUE(st.controls.Boxes().empty());
  }
}

// A beacon left to go out again and again, and the slots kept across a restart: the station
// left alone, its poll every 10 s, its delayed Tx OFF 7 s after the closing ident, and the
// sound card playing while it transmits.
class RepeatingBeaconTest : public StationScheduleTest {
 protected:
  // One time on the air, as the serial port's PTT saw it.
  struct OnAir {
    LocalDateTime on;
    LocalDateTime off;
    std::string text;  // what the transmit box held at Tx ON
    int identsBefore = 0;
    int identsAtOff = 0;
  };

  void SetBeacon(const std::string& text, const std::string& every) {
    st.controls.InsertText(C::Edit13, text);
    st.controls.InsertText(C::Edit14, every);
    st.station->BitBtn5Click();
  }
  // `seconds` of the station left alone, second by second.
  void Unattended(int seconds) {
    for (int t = 0; t < seconds; ++t) {
      for (int b = 0; b < 3 && s.TxActive; ++b) st.PlayOneBlock();
      st.clock.Advance(1);
      ++second_;
      if (st.controls.IsEnabled(C::Timer5)) {
        if (++timer5Seconds_ == 7) {
          timer5Seconds_ = 0;
          st.station->Timer5Timer();
        }
      } else {
        timer5Seconds_ = 0;
      }
      if (second_ % 10 == 0 && st.controls.IsEnabled(C::Timer4)) st.station->Timer4Timer();
      Watch();
    }
  }
  void Watch() {
    if (st.serial.rts && !keyed_) {
      onAir.push_back(OnAir{st.clock.now, {}, Memo1(), idents, 0});
    } else if (!st.serial.rts && keyed_) {
      onAir.back().off = st.clock.now;
      onAir.back().identsAtOff = idents;
    }
    keyed_ = st.serial.rts;
  }
  std::string SettingsText() const {
    std::ifstream in(st.folder.Path() / "tarnwick.conf");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<OnAir> onAir;

 private:
  int second_ = 0;
  int timer5Seconds_ = 0;
  bool keyed_ = false;
};

TEST_F(RepeatingBeaconTest, GoesOutAtEachRepeatWithItsIdentAndTxOffAndNothingAfterItsStop) {
  st.station->KeepScheduleInSettings();
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeacon("E", "5");
  Enter(&Station::SetUpBeaconStopTime1Click, 22, 14);
  EXPECT_EQ(st.controls.Text(C::Edit11), "22:01 Sat Jun 20 2026 every 5 min");
  Unattended(3 * 60);
  // The strip shows the next repeat.
  EXPECT_EQ(st.controls.Text(C::Edit11), "22:06 Sat Jun 20 2026 every 5 min");
  Unattended(27 * 60);

  const LocalDateTime starts[] = {
      {2026, 6, 20, 22, 1, 5}, {2026, 6, 20, 22, 6, 5}, {2026, 6, 20, 22, 11, 5}};
  ASSERT_EQ(onAir.size(), 3u) << "three repeats up to the stop at 22:14, none after it";
  for (std::size_t k = 0; k < onAir.size(); ++k) {
    EXPECT_EQ(onAir[k].on, starts[k]) << k;
    EXPECT_EQ(onAir[k].text, "E") << k;
    EXPECT_EQ(onAir[k].identsAtOff, onAir[k].identsBefore + 1) << "one ident, then Tx OFF: " << k;
    EXPECT_NE(onAir[k].off, LocalDateTime{}) << k;
    EXPECT_LT(onAir[k].off, AddMinutes(onAir[k].on, 2)) << k;
  }
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(s.BeaconStartArmed || s.BeaconStopArmed);
  EXPECT_FALSE(st.controls.IsEnabled(C::Timer4));
  EXPECT_EQ(SettingsText(), "beacon-every = 5\nbeacon-text = E\n") << "no slot left to restore";
}

TEST_F(RepeatingBeaconTest, ARepeatDueOnTheAirIsLeftOutAndTheOperatorsTxOffEndsTheSeries) {
  // "EE" with its ident takes longer on the air than the minute between repeats.
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeacon("EE", "1");
  Unattended(5 * 60);
  ASSERT_GE(onAir.size(), 2u);
  for (std::size_t k = 0; k < onAir.size(); ++k) {
    EXPECT_EQ(onAir[k].text, "EE") << k;
    EXPECT_EQ(onAir[k].on.second, 5) << "on the minute's first poll: " << k;
    if (k + 1 < onAir.size()) {
      EXPECT_EQ(onAir[k].identsAtOff, onAir[k].identsBefore + 1) << "sent whole: " << k;
      EXPECT_LE(onAir[k].off, onAir[k + 1].on) << k;
      EXPECT_EQ(onAir[k + 1].on, AddMinutes(onAir[k].on, 2)) << "the repeat between left out";
    }
  }
  for (int k = 0; k < 12 && !s.BeaconActive; ++k) Unattended(10);
  ASSERT_TRUE(s.BeaconActive);
  st.station->Button5Click();
  Watch();
  const std::size_t sent = onAir.size();
  EXPECT_FALSE(s.BeaconStartArmed);
  EXPECT_EQ(st.controls.Text(C::Edit11), "");
  Unattended(10 * 60);
  EXPECT_EQ(onAir.size(), sent) << "no repeat after the operator's Tx OFF";
  EXPECT_FALSE(s.TxActive);
  EXPECT_EQ(idents, static_cast<int>(onAir.size()) - 1) << "the one ended by Tx OFF sent none";
}

// The operator's Tx OFF ends a series whenever its beacon is on the air: while its text goes
// out, and while its closing ident does, before the beacon's own Tx OFF 7 s later. A fault
// that ends the closing transmission is no Tx OFF of the operator's: the series goes on.
TEST_F(RepeatingBeaconTest, TheOperatorsTxOffDuringTheClosingIdentEndsTheSeriesAFaultDoesNot) {
  struct Case {
    const char* what;
    bool byFault;
    bool seriesGoesOn;
  };
  for (const Case& c : {Case{"Tx OFF", false, false}, Case{"a lost output", true, true}}) {
    SCOPED_TRACE(c.what);
    Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
    SetBeacon("E", "2");
    for (int k = 0; k < 200 && !(s.TxActive && st.controls.IsEnabled(C::Timer5)); ++k) {
      Unattended(1);
    }
    ASSERT_TRUE(s.TxActive && st.controls.IsEnabled(C::Timer5)) << "the closing ident is on";
    ASSERT_FALSE(s.BeaconActive);
    const int identsBefore = idents;
    if (c.byFault) {
      st.playback.Fail("the sound server went away");
      st.window.RunPending();
      // The output back before the next repeat.
      for (int k = 0; k < DeviceSupervisor::kRetryTicks; ++k) {
        st.station->SuperviseDevices();
        st.window.RunPending();
      }
    } else {
      st.station->Button5Click();
    }
    Watch();
    ASSERT_FALSE(s.TxActive);
    const std::size_t sent = onAir.size();
    Unattended(6 * 60);
    EXPECT_EQ(onAir.size() > sent, c.seriesGoesOn);
    EXPECT_EQ(s.BeaconStartArmed, c.seriesGoesOn);
    EXPECT_EQ(st.controls.Text(C::Edit11).empty(), !c.seriesGoesOn) << st.controls.Text(C::Edit11);
    if (!c.seriesGoesOn) {
      EXPECT_EQ(idents, identsBefore);
    }

    // Ready for the next case: nothing armed, the clock back before the start.
    if (s.TxActive) st.station->Button5Click();
    Watch();
    s.BeaconStartArmed = false;
    st.controls.Clear(C::Edit11);
    onAir.clear();
    st.clock.now = {2026, 6, 20, 22, 0, 5};
  }
}

// The settings file cannot be written (here a folder stands under its name; a full disk does
// the same): the operator is told once that the slots would not outlive the station, and they
// act all the same.
TEST_F(RepeatingBeaconTest, ASettingsFileThatCannotBeWrittenIsToldOnceAndTheSlotsStillAct) {
  std::filesystem::create_directory(st.folder.Path() / "tarnwick.conf");
  st.station->KeepScheduleInSettings();
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 1);
  SetBeacon("E", "5");
  Enter(&Station::SetUpBeaconStopTime1Click, 22, 9);
  ASSERT_EQ(st.controls.Boxes().size(), 1u);
  EXPECT_EQ(st.controls.Boxes()[0].text.rfind("Cannot keep the schedule for the next start: ", 0),
            0u)
      << st.controls.Boxes()[0].text;
  Unattended(10 * 60);
  EXPECT_EQ(onAir.size(), 2u) << "22:01 and 22:06";
  EXPECT_EQ(st.controls.Boxes().size(), 1u) << "said once, not at every poll";
}

// A station started again (after a power cut, an update) in the folder of one that had slots
// armed: a new station on fakes with the first one's files.
struct Restarted {
  explicit Restarted(const std::filesystem::path& from, LocalDateTime at) {
    std::filesystem::copy_file(from / "tarnwick.conf", st.folder.Path() / "tarnwick.conf",
                               std::filesystem::copy_options::overwrite_existing);
    st.clock.now = at;
    st.station->KeepScheduleInSettings();
    st.Start();
  }
  FakeStation st;
};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RepeatingBeaconTest, TheSlotsComeBackAfterARestartAsTheyWereSet) {
  // The rig's settings, another part of the station's, share the file and are left alone.
  std::ofstream(st.folder.Path() / "tarnwick.conf") << "# the rig\nptt = rigctld:localhost:4532\n";
  st.station->KeepScheduleInSettings();
  Enter(&Station::SetUpRecording1Click, 22, 30);
  Enter(&Station::SetUpRecordingStopTime1Click, 22, 40);
  Enter(&Station::SetUPBeaconStartTime1Click, 22, 50);
  SetBeacon("CQ DE G4ABC", "30");
  Enter(&Station::SetUpBeaconStopTime1Click, 23, 59);
  EXPECT_EQ(SettingsText(),
            "# the rig\n"
            "ptt = rigctld:localhost:4532\n"
            "recording-start = 2026-06-20 22:30\n"
            "recording-stop = 2026-06-20 22:40\n"
            "beacon-start = 2026-06-20 22:50\n"
            "beacon-every = 30\n"
            "beacon-text = CQ DE G4ABC\n"
            "beacon-stop = 2026-06-20 23:59\n");

  Restarted again(st.folder.Path(), {2026, 6, 20, 22, 10, 0});
  const StationState& r = again.st.State();
  EXPECT_EQ(again.st.notes.str(), "");
  EXPECT_TRUE(r.RecordStartArmed && r.RecordStopArmed && r.BeaconStartArmed && r.BeaconStopArmed);
  EXPECT_EQ(r.BeaconText, "CQ DE G4ABC");
  EXPECT_EQ(r.BeaconEveryMinutes, 30);
  for (C box : {C::Edit9, C::Edit10, C::Edit11, C::Edit12}) {
    EXPECT_EQ(again.st.controls.Text(box), st.controls.Text(box)) << NameOf(box);
  }
  EXPECT_EQ(again.st.controls.Text(C::Edit11), "22:50 Sat Jun 20 2026 every 30 min");
  EXPECT_TRUE(again.st.controls.IsVisible(C::Panel6));
  EXPECT_TRUE(again.st.controls.IsEnabled(C::Timer4));
  EXPECT_EQ(FileText(again.st.folder.Path() / "tarnwick.conf"), SettingsText())
      << "nothing to change in the file";

  // And they act at their times.
  again.st.clock.now = {2026, 6, 20, 22, 30, 5};
  again.st.station->Timer4Timer();
  EXPECT_TRUE(r.RecordingActive);
  again.st.clock.now = {2026, 6, 20, 22, 50, 5};
  again.st.station->Timer4Timer();
  EXPECT_FALSE(r.RecordingActive);
  EXPECT_TRUE(r.BeaconActive);
  EXPECT_EQ(again.st.controls.Text(C::Memo1), "CQ DE G4ABC");
  EXPECT_EQ(again.st.controls.Text(C::Edit11), "23:20 Sat Jun 20 2026 every 30 min");
}

// A small computer with no clock of its own boots hours behind, the station arms its slots
// from the file by that clock, and then the network's time puts the clock right: the beacon
// that went by hours ago is not keyed, the recording window the clock stepped into neither
// starts nor empties the recording file, and both are said.
TEST(RestoredSchedule, AClockPutRightByHoursActsNoStartLate) {
  FakeStation first;
  std::ofstream(first.folder.Path() / "tarnwick.conf")
      << "recording-start = 2026-06-20 21:00\nrecording-stop = 2026-06-21 01:00\n"
         "beacon-start = 2026-06-20 20:00\nbeacon-text = E\n";
  Restarted again(first.folder.Path(), {2026, 6, 20, 14, 0, 0});  // hours behind
  FakeStation& st = again.st;
  const StationState& s = st.State();
  const std::filesystem::path store = st.folder.Path() / "store.dat";
  std::ofstream(store, std::ios::binary) << std::string(3 * 1024, '\x41');
  ASSERT_TRUE(s.RecordStartArmed && s.RecordStopArmed && s.BeaconStartArmed);
  ASSERT_EQ(st.notes.str(), "") << "all of them still to come by the clock as it read then";

  st.clock.now = {2026, 6, 20, 22, 30, 4};  // put right
  for (int poll = 0; poll < 3; ++poll) {
    st.station->Timer4Timer();
    st.clock.Advance(10);
  }
  EXPECT_FALSE(s.RecordingActive);
  EXPECT_FALSE(s.TxActive);
  EXPECT_EQ(std::count(st.serial.log.begin(), st.serial.log.end(), "rts on"), 0) << "nothing keyed";
  EXPECT_EQ(std::filesystem::file_size(store), 3u * 1024) << "the recording kept from before";
  EXPECT_EQ(st.controls.Reports(),
            (std::vector<std::string>{
                "Recording start 21:00 Sat Jun 20 2026 dropped: the clock read 22:30 Sat Jun 20 "
                "2026 when it came to act, more than a minute after its time; its stop goes with "
                "it",
                "Beacon start 20:00 Sat Jun 20 2026 dropped: the clock read 22:30 Sat Jun 20 2026 "
                "when it came to act, more than a minute after its time"}));
  EXPECT_EQ(st.controls.Text(C::Edit9), "21:00 Sat Jun 20 2026 Dropped: Too Late");
  EXPECT_EQ(st.controls.Text(C::Edit11), "20:00 Sat Jun 20 2026 Dropped: Too Late");
  EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed);
  EXPECT_FALSE(st.controls.IsEnabled(C::Timer4));
  EXPECT_EQ(FileText(st.folder.Path() / "tarnwick.conf"), "beacon-text = E\n")
      << "nothing left to act at the next start";
}

TEST(RestoredSchedule, ASlotThatPassedWhileTheStationWasDownIsDroppedNotActedLate) {
  const LocalDateTime restart{2026, 6, 20, 22, 10, 0};
  struct Case {
    const char* name;
    const char* file;
    // Left armed, as the file holds them afterwards.
    const char* kept;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"a recording that should have started",
       "recording-start = 2026-06-20 22:00\nrecording-stop = 2026-06-20 23:00\n",
       "",
       {"the recording-start set for 2026-06-20 22:00 passed while the station was down; "
        "dropped",
        "the recording-stop set for 2026-06-20 23:00 has no recording to end; dropped"}},
      {"a beacon sent once",
       "beacon-start = 2026-06-20 22:05\nbeacon-stop = 2026-06-20 23:00\nbeacon-text = CQ\n",
       "beacon-text = CQ\n",
       {"the beacon-start set for 2026-06-20 22:05 passed while the station was down; dropped",
        "the beacon-stop set for 2026-06-20 23:00 has no beacon to end; dropped"}},
      {"a repeating beacon goes on at its next repeat",
       "beacon-start = 2026-06-20 21:00\nbeacon-every = 20\nbeacon-stop = 2026-06-20 23:00\n",
       "beacon-start = 2026-06-20 22:20\nbeacon-every = 20\nbeacon-stop = 2026-06-20 23:00\n",
       {"the beacon-start set for 2026-06-20 21:00 passed while the station was down; the beacon "
        "goes out again at 2026-06-20 22:20"}},
      {"a series whose stop has passed too",
       "beacon-start = 2026-06-20 21:00\nbeacon-every = 20\nbeacon-stop = 2026-06-20 22:00\n",
       "beacon-every = 20\n",
       {"the beacon-start set for 2026-06-20 21:00 passed while the station was down; dropped",
        "the beacon-stop set for 2026-06-20 22:00 passed while the station was down; dropped"}},
      {"a time nobody can read",
       "# by hand\nrecording-start = tomorrow\nbeacon-every = often\n",
       "# by hand\n",
       {"beacon-every = often is not a number of minutes; the beacon goes out once",
        "recording-start = tomorrow is not a date and time (YYYY-MM-DD HH:MM); dropped"}},
      {"a text written by hand in small letters",
       "beacon-text = cq de g4abc\nbeacon-start = 2026-06-20 22:15\n",
       "beacon-text = CQ DE G4ABC\nbeacon-start = 2026-06-20 22:15\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStation first;
    std::ofstream(first.folder.Path() / "tarnwick.conf") << c.file;
    Restarted again(first.folder.Path(), restart);
    std::string notes;
    for (const std::string& line : c.notes) notes += "tarnwick: " + line + "\n";
    EXPECT_EQ(again.st.notes.str(), notes);
    EXPECT_EQ(FileText(again.st.folder.Path() / "tarnwick.conf"), c.kept);

    // Nothing acts late: the first polls start neither a recording nor a transmission.
    for (int poll = 0; poll < 6; ++poll) {
      again.st.clock.Advance(10);
      if (again.st.controls.IsEnabled(C::Timer4)) again.st.station->Timer4Timer();
    }
    EXPECT_FALSE(again.st.State().RecordingActive);
    EXPECT_FALSE(again.st.State().TxActive);
  }
}

}  // namespace
}  // namespace tarnwick
