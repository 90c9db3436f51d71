// SPDX-License-Identifier: GPL-3.0-or-later
// PTT through Hamlib, against a real rigctld with Hamlib's dummy rig (its PTT through CAT),
// started by the test on a free port: the station keys the rig where it raises RTS on a
// serial port, reads the rig's dial, and a rigctld that goes away mid-transmission ends the
// transmission with one warning. Behind a proxy that misbehaves on purpose (a reading failed,
// a line cut, an answer late, a daemon that stops answering, connections cut) the rig is never
// left keyed: `rigctl t`, asked of the daemon itself, reads 0 once the station has let it go.
//
// Without rigctld and rigctl (libhamlib-utils) the cases skip, saying why; in CI, which
// installs them with scripts/install-deps.sh, they fail instead.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/settings_file.h"
#include "child_process.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "fakes/fake_window_thread.h"
#include "fakes/test_helpers.h"
#include "keying/hamlib_lines.h"
#include "keying/ptt_lines.h"
#include "rig_proxy.h"
#include "station/station.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempFolder;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// A TCP port nobody listens on now, for the daemon.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    return 0;
  }
  ::close(s);
  return ntohs(address.sin_port);
}

// rigctld with the dummy rig, and rigctl to ask it what the radio is doing.
class RigDaemon {
 public:
  explicit RigDaemon(const std::filesystem::path& folder) : folder_(folder) {}

  // Empty when it runs and answers; else why not.
  std::string Start() {
    for (const char* program : {"rigctld", "rigctl"}) {
      if (!testing::OnPath(program)) {
        return std::string(program) + " is not installed (Debian: libhamlib-utils)";
      }
    }
    // The port is free when asked, but another program (a test beside this one, an outgoing
    // connection's port) may take it before rigctld binds it; rigctld then ends at once, and
    // another port is tried.
    std::string why;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      why = Launch();
      if (why.empty() || daemon_->Running()) return why;
    }
    return why;
  }
  // Started again on the same port, as an operator restarts it.
  std::string Launch() {
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t",
                                 std::to_string(port_)},
        folder_, "rigctld");
    for (int i = 0; i < 100; ++i) {
      if (!daemon_->Running()) return "rigctld ended at once: " + daemon_->Said();
      if (!Ask({"f"}).empty()) return {};
      std::this_thread::sleep_for(100ms);
    }
    return "rigctld did not answer within 10 s: " + daemon_->Said();
  }
  // What rigctl prints for a command ("t": the PTT, 0 or 1); empty when it failed.
  std::string Ask(const std::vector<std::string>& command) {
    std::vector<std::string> argv{"rigctl", "-m", "2", "-r", Address()};
    argv.insert(argv.end(), command.begin(), command.end());
    ChildProcess rigctl(argv, folder_, "rigctl");
    const std::optional<int> status = rigctl.Wait(5s);
    if (status != 0) return {};
    std::string out = rigctl.Output();
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // Asks for the PTT until it reads `want`, for at most a few seconds (the station's
  // command goes through its rig worker and the daemon): what it read last.
  std::string PttUntil(const std::string& want) {
    std::string got;
    for (int i = 0; i < 50 && (got = Ask({"t"})) != want; ++i) std::this_thread::sleep_for(100ms);
    return got;
  }
  void Kill() { daemon_->Signal(SIGKILL), daemon_->Wait(5s); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  std::string PttName() const { return "rigctld:" + Address(); }

 private:
  std::filesystem::path folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> daemon_;
};

// The station's PTT calls, each with the number of blocks played when it came: where in the
// transmission the PTT goes up and down.
class RecordingLines final : public SerialLines {
 public:
  RecordingLines(SerialLines& inner, const testing::FakePlaybackDevice& playback)
      : inner_(inner), playback_(playback) {}
  bool Open(const std::string& name) override { return inner_.Open(name); }
  OpenAnswer LastOpen() override { return inner_.LastOpen(); }
  bool SetRts(bool on) override {
    log.push_back((on ? "PTT on at block " : "PTT off at block ") +
                  std::to_string(playback_.BlocksPlayed()));
    return inner_.SetRts(on);
  }
  bool SetDtr(bool on) override { return inner_.SetDtr(on); }
  bool Check() override { return inner_.Check(); }
  void Close() override { inner_.Close(); }
  void CloseForExit() override { inner_.CloseForExit(); }
  std::string Device() const override { return inner_.Device(); }
  std::string Error() const override { return inner_.Error(); }
  void SetFailureNotice(std::function<void()> n) override { inner_.SetFailureNotice(n); }
  void SetOpenedNotice(std::function<void()> n) override { inner_.SetOpenedNotice(n); }
  void SetDialNotice(std::function<void(double)> n) override { inner_.SetDialNotice(n); }
  std::vector<std::string> log;

 private:
  SerialLines& inner_;
  const testing::FakePlaybackDevice& playback_;
};

// A station on fakes but for its PTT, which is the one given.
struct StationOn {
  StationOn(SerialLines& ptt, const TempFolder& folder, const std::string& config)
      : lines(ptt, playback) {
    std::ofstream(folder.Path() / "QUAMBIX.INI") << config;
    station = std::make_unique<Station>(
        controls, StationDevices{capture, playback, lines, clock, window, nullptr, &notes},
        folder.Path());
  }
  bool Play() {
    const bool played = playback.PlayOne();
    window.RunPending();
    return played;
  }
  // The station run as the window runs it, until `done` or for `limit`: its steps as they
  // come, and every half second a block played (a transmission's output never goes quiet) and
  // a look at the devices.
  template <typename Done>
  bool RunUntil(Done done, std::chrono::milliseconds limit = 8s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto look = std::chrono::steady_clock::now() + 500ms;
    while (!done() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      window.RunPending();
      if (std::chrono::steady_clock::now() >= look) {
        look += 500ms;
        if (station->State().TxActive) {
          Play();
        } else {
          capture.Finish(testing::BlockOf(0));
          station->Timer2Timer();
        }
        station->SuperviseDevices();
        window.RunPending();
      }
    }
    return done();
  }
  void RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
  }
  // The boxes that speak of the PTT.
  std::vector<std::string> PttBoxes() const {
    std::vector<std::string> texts;
    for (const auto& box : controls.Boxes()) {
      if (box.text.find("PTT") != std::string::npos) texts.push_back(box.text);
    }
    return texts;
  }
  testing::FakeControls controls;
  testing::FakeCaptureDevice capture;
  testing::FakePlaybackDevice playback;
  testing::FakeClock clock;
  testing::FakeWindowThread window;
  std::ostringstream notes;
  RecordingLines lines;
  std::unique_ptr<Station> station;
};

// A transmission of one short text, Tx OFF in the middle of it, played block by block: the
// PTT's calls in order, with the block each came at.
std::vector<std::string> TransmitAndRecord(StationOn& on) {
  on.controls.InsertText(Component::Memo1, "E");
  on.station->Button4Click();
  for (int i = 0; i < 10; ++i) on.Play();
  on.station->Button5Click();
  for (int i = 0; i < 3; ++i) on.Play();
  return on.lines.log;
}

class HamlibPttTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = rig.Start();
    if (why.empty()) {
      proxy = std::make_unique<testing::RigProxy>(rig.Port());
      ASSERT_TRUE(proxy->Listening());
      return;
    }
    if (InCi()) {
      FAIL() << why << "\nCI installs it with scripts/install-deps.sh, so there it must run";
    }
    GTEST_SKIP() << "the PTT through Hamlib cannot be tried against a real rigctld: " << why;
  }
  TempFolder folder;
  RigDaemon rig{folder.Path()};
  std::unique_ptr<testing::RigProxy> proxy;
  HamlibLines hamlib;
  testing::FakeSerialLines serial;
  PttLines ptt{serial, hamlib};
};

// The rig's PTT follows Tx ON and Tx OFF at the very blocks where a serial port's RTS does,
// and the Morse ident goes out as audio: a rig has no key line.
TEST_F(HamlibPttTest, TheRigIsKeyedWhereRtsWouldBeAndItsDialIsRead) {
  ASSERT_EQ(rig.Ask({"F", "10138700"}), "");
  std::vector<std::string> rts;
  {
    TempFolder serialFolder;
    StationOn onSerial(serial, serialFolder, "G4ABC COM1");
    onSerial.station->FormActivate();
    rts = TransmitAndRecord(onSerial);
  }
  ASSERT_EQ(rts.size(), 2u);

  StationOn on(ptt, folder, "G4ABC NONE");
  // Kept in the settings file beside QUAMBIX.INI, which says NONE to an older reader.
  std::ofstream(folder.Path() / kSettingsFileName) << "ptt = " << rig.PttName() << "\n";
  on.station->FormActivate();
  EXPECT_TRUE(on.controls.Boxes().empty()) << on.controls.Boxes().front().text;
  EXPECT_EQ(on.station->State().PttPort, rig.PttName());
  // Opened on the rig's worker, and taken as a step of the window's thread once it answers.
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }));
  EXPECT_TRUE(on.controls.Boxes().empty()) << on.controls.Boxes().front().text;
  EXPECT_FALSE(on.station->Ptt().HasKeyLine());

  // The dial, read at the opening and at every check.
  EXPECT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz == 10138700.0; }));
  ASSERT_EQ(rig.Ask({"F", "14070000"}), "");
  EXPECT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz == 14070000.0; }));

  EXPECT_EQ(rig.Ask({"t"}), "0");
  on.controls.InsertText(Component::Memo1, "E");
  on.station->Button4Click();
  EXPECT_EQ(rig.PttUntil("1"), "1") << "Tx ON keys the rig";
  for (int i = 0; i < 5; ++i) on.Play();
  // A change of speed leaves the PTT alone: no PTT off and on under the transmission.
  on.controls.SelectItem(Component::RadioGroup1, 0);
  on.station->RadioGroup1Click();
  for (int i = 0; i < 5; ++i) on.Play();
  EXPECT_EQ(rig.Ask({"t"}), "1");
  on.station->Button5Click();
  EXPECT_EQ(rig.PttUntil("0"), "0") << "Tx OFF unkeys it";
  for (int i = 0; i < 3; ++i) on.Play();
  EXPECT_EQ(on.lines.log, rts) << "the same blocks as RTS";
  EXPECT_TRUE(on.controls.Boxes().empty()) << on.controls.Boxes().front().text;
}

// rigctld killed in the middle of a transmission: the transmission ends, with one warning
// that names the rig, and the station tries it again every 3 seconds.
TEST_F(HamlibPttTest, ARigThatGoesAwayEndsTheTransmissionWithOneWarning) {
  StationOn on(ptt, folder, "G4ABC NONE");
  on.station->OverridePtt(rig.PttName());
  on.station->FormActivate();
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }));
  on.controls.InsertText(Component::Memo1, "EEEE");
  on.station->Button4Click();
  ASSERT_EQ(rig.PttUntil("1"), "1");
  for (int i = 0; i < 5; ++i) on.Play();

  rig.Kill();
  // Found by the next line change or check; blocks go on playing meanwhile.
  auto ended = [&] { return !on.station->State().TxActive; };
  for (int i = 0; i < 300 && !ended(); ++i) {
    on.Play();
    on.station->SuperviseDevices();
    std::this_thread::sleep_for(20ms);
    on.window.RunPending();
  }
  ASSERT_TRUE(ended()) << "the transmission ended";
  // The fake sound card delivers nothing meanwhile; only the PTT's warnings count here.
  auto pttBoxes = [&] { return on.PttBoxes(); };
  ASSERT_EQ(pttBoxes().size(), 1u);
  const std::string warning = pttBoxes()[0];
  EXPECT_EQ(warning.rfind("PTT port lost: " + rig.PttName() + ": ", 0), 0u) << warning;
  EXPECT_NE(warning.find("The transmission was ended and the rig sent PTT off"), std::string::npos)
      << "a rig has no key line: " << warning;
  EXPECT_EQ(on.station->State().DialFrequencyHz, 0.0) << "a dial no longer known";
  EXPECT_NE(on.controls.Text(Component::Memo1), "") << "what was not sent stays";

  // The retries are quiet while the rig stays away.
  for (int i = 0; i < 3 * DeviceSupervisor::kRetryTicks; ++i) {
    on.station->SuperviseDevices();
    on.window.RunPending();
  }
  EXPECT_EQ(pttBoxes().size(), 1u) << pttBoxes().back();

  // rigctld started again: taken at the next retry, and keyed by the next Tx ON.
  ASSERT_EQ(rig.Launch(), "");
  const bool back = on.RunUntil([&] { return on.station->State().PortOpen; });
  ASSERT_TRUE(back) << "the rig was not taken again";
  ASSERT_EQ(pttBoxes().size(), 2u);
  EXPECT_EQ(pttBoxes()[1], "PTT port back: " + rig.PttName());
  on.station->Button4Click();
  EXPECT_EQ(rig.PttUntil("1"), "1") << "the next Tx ON keys the rig";
  on.station->Button5Click();
  EXPECT_EQ(rig.PttUntil("0"), "0");
}

// A station keyed through the proxy, on the air: the rig keyed, a few blocks sent.
void OnTheAirThrough(StationOn& on, RigDaemon& rig, const testing::RigProxy& proxy) {
  on.station->OverridePtt(proxy.PttName());
  on.station->FormActivate();
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }));
  on.controls.InsertText(Component::Memo1, "TEST TEST TEST");
  on.station->Button4Click();
  ASSERT_TRUE(on.station->State().TxActive);
  ASSERT_EQ(rig.PttUntil("1"), "1");
  for (int i = 0; i < 3; ++i) on.Play();
}

// A rig left keyed (by a run that lost it, or by another program) is unkeyed as soon as the
// station takes it: an opening lowers the PTT as a serial port's opening lowers its lines.
TEST_F(HamlibPttTest, ARigLeftKeyedIsUnkeyedWhenTheStationTakesIt) {
  ASSERT_EQ(rig.Ask({"T", "1"}), "");
  ASSERT_EQ(rig.Ask({"t"}), "1");
  StationOn on(ptt, folder, "G4ABC NONE");
  on.station->OverridePtt(rig.PttName());
  on.station->FormActivate();
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }));
  EXPECT_EQ(rig.PttUntil("0"), "0");
  EXPECT_TRUE(on.controls.Boxes().empty());
}

// One reading that fails (an error answered, half a line, an answer 5 s late) used to mark the
// rig failed: the transmission ended, and the rig stayed keyed. A dial that cannot be read is
// hidden; the PTT, which still answers, goes on, and so does the transmission.
TEST_F(HamlibPttTest, ADialReadingThatFailsHidesTheDialAndTheTransmissionGoesOn) {
  struct Case {
    const char* name;
    std::function<void(testing::RigProxy&)> spoil;
  };
  const Case cases[] = {
      {"an error answered", [](testing::RigProxy& p) { p.FailNextDialRead(); }},
      {"half a line", [](testing::RigProxy& p) { p.CutNextDialAnswer(); }},
      {"an answer 5 s late", [](testing::RigProxy& p) { p.DelayNextDialAnswer(5s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    HamlibLines lines;
    testing::FakeSerialLines noPort;
    PttLines keying(noPort, lines);
    StationOn on(keying, caseFolder, "G4ABC NONE");
    OnTheAirThrough(on, rig, *proxy);
    ASSERT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz > 0.0; }));
    const int readsBefore = proxy->DialReads();
    c.spoil(*proxy);
    // Past the spoiled reading and the next two checks.
    ASSERT_TRUE(on.RunUntil([&] { return proxy->DialReads() > readsBefore; }));
    on.RunFor(7s);
    EXPECT_TRUE(on.station->State().TxActive) << "the transmission goes on";
    EXPECT_EQ(rig.Ask({"t"}), "1") << "and the rig is keyed for it";
    EXPECT_EQ(on.PttBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz > 0.0; }))
        << "the dial is read again";
    on.station->Button5Click();
    EXPECT_EQ(rig.PttUntil("0"), "0");
  }
}

// A rigctld that stops answering (stopped, or its host gone quiet) while the rig is keyed: the
// transmission ends with one warning, and the PTT off sent then, which waits in the socket,
// unkeys the rig as soon as the daemon answers again. The rig is taken again, unkeyed.
TEST_F(HamlibPttTest, ARigThatStopsAnsweringIsUnkeyedOnceItAnswersAgain) {
  StationOn on(ptt, folder, "G4ABC NONE");
  OnTheAirThrough(on, rig, *proxy);
  proxy->Hold(true);
  ASSERT_TRUE(on.RunUntil([&] { return !on.station->State().TxActive; }, 15s))
      << "the transmission ended";
  ASSERT_EQ(on.PttBoxes().size(), 1u);
  EXPECT_EQ(on.PttBoxes()[0].rfind("PTT port lost: " + proxy->PttName() + ": ", 0), 0u)
      << on.PttBoxes()[0];
  on.RunFor(2s);
  proxy->Hold(false);
  EXPECT_EQ(rig.PttUntil("0"), "0") << "the PTT off that waited reaches the rig";
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }, 15s));
  EXPECT_EQ(on.PttBoxes().back(), "PTT port back: " + proxy->PttName());
  EXPECT_EQ(rig.Ask({"t"}), "0");
  on.station->Button4Click();
  EXPECT_EQ(rig.PttUntil("1"), "1") << "the next Tx ON keys it";
  on.station->Button5Click();
  EXPECT_EQ(rig.PttUntil("0"), "0");
}

// The exit with the rig keyed: the PTT off is waited for; should the connection held be gone
// (a daemon's connections cut, the rig's state kept), a connection of its own unkeys it. And an
// exit while the daemon answers nothing is bounded, its PTT off left waiting in the socket.
TEST_F(HamlibPttTest, TheExitUnkeysARigItMayHaveKeyed) {
  for (const char* fault : {"none", "connections cut", "no answer"}) {
    SCOPED_TRACE(fault);
    const std::string f = fault;
    TempFolder caseFolder;
    auto lines = std::make_unique<HamlibLines>();
    testing::FakeSerialLines noPort;
    PttLines keying(noPort, *lines);
    StationOn on(keying, caseFolder, "G4ABC NONE");
    OnTheAirThrough(on, rig, *proxy);
    if (f == "connections cut") proxy->CutConnections();
    if (f == "no answer") proxy->Hold(true);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    keying.CloseForExit();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, HamlibLines::kExitBound + 1s) << "bounded";
    if (f == "no answer") {
      EXPECT_EQ(rig.Ask({"t"}), "1");
      proxy->Hold(false);
    }
    EXPECT_EQ(rig.PttUntil("0"), "0");
    on.station.reset();
    lines.reset();
  }
}

// An opening that is not answered used to hold the window's thread for 1.5 s, at start-up and
// at every retry. The station starts at once with the rig not yet held; Tx ON is refused
// meanwhile, saying why; the opening is given up after its bound and said, and the rig is
// taken once it answers.
TEST_F(HamlibPttTest, AnOpeningNotAnsweredHoldsNothingUp) {
  proxy->Hold(true);
  StationOn on(ptt, folder, "G4ABC NONE");
  on.station->OverridePtt(proxy->PttName());
  on.station->FormActivate();
  EXPECT_FALSE(on.station->State().PortOpen);
  EXPECT_TRUE(on.controls.Boxes().empty()) << "nothing said while the answer may still come";
  on.controls.InsertText(Component::Memo1, "E");
  on.station->Button4Click();
  EXPECT_FALSE(on.station->State().TxActive);
  ASSERT_EQ(on.PttBoxes().size(), 1u);
  EXPECT_EQ(on.PttBoxes()[0], "Cannot transmit: the PTT is not held (" + proxy->PttName() +
                                  ": it is still being opened).\nNothing is sent without the "
                                  "key. It is tried again every 3 seconds.");
  ASSERT_TRUE(on.RunUntil([&] { return on.controls.Boxes().size() == 2; }, 5s));
  EXPECT_EQ(on.controls.Boxes()[1].text,
            "Cannot open COM Port\n" + proxy->PttName() + ": no answer within 1500 ms");
  proxy->Hold(false);
  ASSERT_TRUE(on.RunUntil([&] { return on.station->State().PortOpen; }, 15s));
  EXPECT_EQ(on.PttBoxes().back(), "PTT port back: " + proxy->PttName());
  EXPECT_EQ(rig.Ask({"t"}), "0");
}

}  // namespace
}  // namespace tarnwick
