// The schedule in the station, on the fakes, in simulated time: the operator sets the slots
// through the menus and panels, the clock runs, the poll fires every 10 s and the sound card
// plays about 27 blocks in that time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_station.h"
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

}  // namespace
}  // namespace tarnwick
