// PTT through Hamlib, against a real rigctld with Hamlib's dummy rig (its PTT through CAT),
// started by the test on a free port: the station keys the rig where it raises RTS on a
// serial port, reads the rig's dial, and a rigctld that goes away mid-transmission ends the
// transmission with one warning.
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

#include "child_process.h"
#include "core/settings_file.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_station.h"
#include "fakes/fake_window_thread.h"
#include "station/station.h"
#include "transmitter/hamlib_lines.h"
#include "transmitter/ptt_lines.h"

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
    port_ = FreePort();
    return Launch();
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
  bool SetRts(bool on) override {
    log.push_back((on ? "PTT on at block " : "PTT off at block ") +
                  std::to_string(playback_.BlocksPlayed()));
    return inner_.SetRts(on);
  }
  bool SetDtr(bool on) override { return inner_.SetDtr(on); }
  bool Check() override { return inner_.Check(); }
  void Close() override { inner_.Close(); }
  std::string Device() const override { return inner_.Device(); }
  std::string Error() const override { return inner_.Error(); }
  void SetFailureNotice(std::function<void()> n) override { inner_.SetFailureNotice(n); }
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
  // What the station's window thread is given meanwhile, until `done`, a few seconds at most.
  template <typename Done>
  bool RunUntil(Done done) {
    for (int i = 0; i < 100 && !done(); ++i) {
      std::this_thread::sleep_for(50ms);
      window.RunPending();
    }
    return done();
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
    if (why.empty()) return;
    if (InCi()) {
      FAIL() << why << "\nCI installs it with scripts/install-deps.sh, so there it must run";
    }
    GTEST_SKIP() << "the PTT through Hamlib cannot be tried against a real rigctld: " << why;
  }
  TempFolder folder;
  RigDaemon rig{folder.Path()};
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
  ASSERT_TRUE(on.station->State().PortOpen);
  EXPECT_FALSE(on.station->Ptt().HasKeyLine());

  // The dial, read at the opening and at every check.
  EXPECT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz == 10138700.0; }));
  ASSERT_EQ(rig.Ask({"F", "14070000"}), "");
  for (int i = 0; i < DeviceSupervisor::kRetryTicks; ++i) on.station->SuperviseDevices();
  EXPECT_TRUE(on.RunUntil([&] { return on.station->State().DialFrequencyHz == 14070000.0; }));

  EXPECT_EQ(rig.Ask({"t"}), "0");
  on.controls.InsertText(Component::Memo1, "E");
  on.station->Button4Click();
  EXPECT_EQ(rig.PttUntil("1"), "1") << "Tx ON keys the rig";
  for (int i = 0; i < 10; ++i) on.Play();
  EXPECT_EQ(rig.Ask({"t"}), "1");
  on.station->Button5Click();
  EXPECT_EQ(rig.PttUntil("0"), "0") << "Tx OFF unkeys it";
  for (int i = 0; i < 3; ++i) on.Play();
  EXPECT_EQ(on.lines.log, rts) << "the same blocks as RTS";
  EXPECT_TRUE(on.controls.Boxes().empty());
}

// rigctld killed in the middle of a transmission: the transmission ends, with one warning
// that names the rig, and the station tries it again every 3 seconds.
TEST_F(HamlibPttTest, ARigThatGoesAwayEndsTheTransmissionWithOneWarning) {
  StationOn on(ptt, folder, "G4ABC NONE");
  on.station->OverridePtt(rig.PttName());
  on.station->FormActivate();
  ASSERT_TRUE(on.station->State().PortOpen);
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
  auto pttBoxes = [&] {
    std::vector<std::string> texts;
    for (const auto& box : on.controls.Boxes()) {
      if (box.text.find("PTT") != std::string::npos) texts.push_back(box.text);
    }
    return texts;
  };
  ASSERT_EQ(pttBoxes().size(), 1u);
  const std::string warning = pttBoxes()[0];
  EXPECT_EQ(warning.rfind("PTT port lost: " + rig.PttName() + ": ", 0), 0u) << warning;
  EXPECT_NE(warning.find("The transmission was ended: PTT is down"), std::string::npos)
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
  const bool back = on.RunUntil([&] {
    on.station->SuperviseDevices();
    return on.station->State().PortOpen;
  });
  ASSERT_TRUE(back) << "the rig was not taken again";
  ASSERT_EQ(pttBoxes().size(), 2u);
  EXPECT_EQ(pttBoxes()[1], "PTT port back: " + rig.PttName());
  on.station->Button4Click();
  EXPECT_EQ(rig.PttUntil("1"), "1") << "the next Tx ON keys the rig";
  on.station->Button5Click();
  EXPECT_EQ(rig.PttUntil("0"), "0");
}

}  // namespace
}  // namespace tarnwick
