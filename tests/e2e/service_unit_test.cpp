// SPDX-License-Identifier: GPL-3.0-or-later
// The station as the packaged service runs it: the unit template passes systemd's own check,
// and the command line of its ExecStart, run with no display, no Qt platform plugin to be
// found and a service manager's notification socket, receives a WAV file's text and grabs it as
// `tarnwick-cli hell` paints it, tells the manager when it is ready and when it stops, and
// leaves on SIGTERM (systemctl stop) with the status the unit counts as success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QImage>
#include <QLibraryInfo>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav/wav_file.h"
#include "child_process.h"
#include "environment_variable.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::EnvironmentVariable;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unit as the package installs it, naming the program built here.
std::string UnitText() {
  std::string text = FileText(TARNWICK_UNIT_TEMPLATE);
  const std::string mark = "@TARNWICK_BINARY@";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
    text.replace(at, mark.size(), TARNWICK_STATION);
  }
  return text;
}

// The words of the unit's first `key=` line, with systemd's specifiers and the options
// variable put in as the manager would: %S the state folder, %i the instance.
std::vector<std::string> CommandLine(const std::string& unit, const std::string& key,
                                     const std::filesystem::path& state,
                                     const std::string& instance,
                                     const std::vector<std::string>& options) {
  std::istringstream lines(unit);
  std::string line;
  while (std::getline(lines, line) && !line.starts_with(key + "=")) {
  }
  std::istringstream words(line.substr(key.size() + 1));
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    if (word == "$TARNWICK_OPTIONS") {
      argv.insert(argv.end(), options.begin(), options.end());
      continue;
    }
    for (const auto& [specifier, value] :
         {std::pair<std::string, std::string>{"%S", state.string()}, {"%i", instance}}) {
      for (std::size_t at; (at = word.find(specifier)) != std::string::npos;) {
        word.replace(at, specifier.size(), value);
      }
    }
    argv.push_back(word);
  }
  return argv;
}

// A service manager's end of sd_notify: a datagram socket whose path goes in NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return bound_; }
  // Every message received so far, one after the other.
  const std::string& Said() {
    char message[4096];
    for (ssize_t got; (got = recv(fd_, message, sizeof message, 0)) > 0;) {
      said_.append(message, static_cast<std::size_t>(got)).append("\n");
    }
    return said_;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool bound_ = false;
  std::string said_;
};

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

TEST(ServiceUnit, PassesSystemdsOwnCheck) {
  if (!testing::OnPath("systemd-analyze")) {
    if (InCi()) FAIL() << "systemd-analyze is missing (install-deps.sh installs systemd)";
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  testing::TempFolder folder;
  std::ofstream(folder.Path() / "tarnwick@.service") << UnitText();
  std::string said;
  // The manual page is checked once the package is installed (check-package.sh): here it is not
  // on the man path yet.
  const std::optional<int> status =
      testing::RunToEnd({"systemd-analyze", "verify", "--man=no",
                         (folder.Path() / "tarnwick@radio1.service").string()},
                        folder.Path(), "verify", 60s, &said);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << said;
  // A key it does not know, a device class it cannot find, are only warned of: none may be.
  EXPECT_EQ(FileText(folder.Path() / "verify.err"), "") << said;
}

TEST(ServiceUnit, ItsCommandLineReceivesAndGrabsWithNoDisplayAndNoPlatformPlugin) {
  testing::TempFolder folder;
  const auto path = [&folder](const std::string& name) { return folder.Path() / name; };
  // The text, and enough silence after it for the column that holds its end to be finished.
  const std::string sent = path("sent.wav").string();
  std::string said;
  ASSERT_EQ(testing::RunToEnd({TARNWICK_CLI, "send", "1", sent}, folder.Path(), "send", 60s, &said),
            0)
      << said;
  ASSERT_EQ(testing::RunToEnd(
                {TARNWICK_CLI, "hell", sent, path("sent.png").string(), "--sensitivity",
                 std::to_string(kStartSensitivity), "--threshold", std::to_string(kStartThreshold)},
                folder.Path(), "hell", 60s, &said),
            0)
      << said;
  WavReader reader;
  ASSERT_TRUE(reader.Open(sent)) << reader.Error();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.FrameCount()));
  ASSERT_EQ(reader.Read(samples.data(), reader.FrameCount()), reader.FrameCount());
  const int sentBlocks = static_cast<int>(samples.size()) / kBlockLength;
  samples.resize(samples.size() + 2 * kHellCellHeight * kBlockLength, 0);
  const std::string heard = path("heard.wav").string();
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(heard)) << writer.Error();
    ASSERT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size())));
    ASSERT_TRUE(writer.Close());
  }

  // The state folder as systemd makes it (StateDirectory=), and the options as an instance's
  // /etc/default/tarnwick-NAME gives them.
  const std::filesystem::path state = path("state");
  const std::filesystem::path station = state / "tarnwick" / "radio1";
  std::filesystem::create_directories(station);
  const std::string unit = UnitText();
  const std::vector<std::string> pre = CommandLine(unit, "ExecStartPre", state, "radio1", {});
  ASSERT_EQ(testing::RunToEnd(pre, folder.Path(), "pre", 10s, &said), 0) << said;
  const std::filesystem::path grabs = station / "grabs";
  ASSERT_TRUE(std::filesystem::is_directory(grabs));
  std::vector<std::string> argv =
      CommandLine(unit, "ExecStart", state, "radio1",
                  {"--capture-wav", heard, "--pace", "max", "--playback-wav",
                   path("tx.wav").string(), "--grab", grabs.string(), "--record"});
  ASSERT_GE(argv.size(), 4u);
  EXPECT_EQ(argv[0], TARNWICK_STATION);
  EXPECT_EQ(argv[1], "--headless");

  // No display of any kind, no platform named, and the plugins nowhere to be found: hidden
  // under an empty folder where the test may mount one, and the plugin path pointed away.
  const std::string plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
  const bool hidden = geteuid() == 0 && testing::OnPath("unshare") &&
                      testing::RunToEnd({"unshare", "--mount", "true"}, folder.Path(), "unshare",
                                        10s) == std::optional<int>(0);
  if (hidden) {
    argv.insert(argv.begin(), {"unshare", "--mount", "--", "sh", "-c",
                               "mount -t tmpfs none \"$0\" && exec \"$@\"", plugins});
  }
  const EnvironmentVariable display("DISPLAY", nullptr);
  const EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  const EnvironmentVariable platform("QT_QPA_PLATFORM", nullptr);
  const EnvironmentVariable pluginPath("QT_PLUGIN_PATH", "/nonexistent");
  const EnvironmentVariable home("HOME", station.c_str());
  NotifySocket manager(path("notify"));
  ASSERT_TRUE(manager.Bound());
  const EnvironmentVariable notify("NOTIFY_SOCKET", path("notify").c_str());

  ChildProcess program(argv, station, "tarnwick");
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (program.Errors().find("end of the capture file") == std::string::npos &&
         program.Running() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(program.Errors().find("end of the capture file"), std::string::npos) << program.Said();
  EXPECT_NE(manager.Said().find("READY=1\nSTATUS=Receiving"), std::string::npos) << manager.Said();
  // No platform plugin was loaded, whatever the environment.
  const std::string maps = FileText("/proc/" + std::to_string(program.Pid()) + "/maps");
  EXPECT_EQ(maps.find("/platforms/"), std::string::npos);
  EXPECT_NE(maps.find("libQt6Core"), std::string::npos) << "the maps of the station itself";

  ASSERT_TRUE(program.Signal(SIGTERM));
  const std::optional<int> ended = program.Wait(20s);
  ASSERT_TRUE(ended) << program.Said();
  // The status the unit's SuccessExitStatus= counts as a stop, not a failure.
  EXPECT_EQ(*ended, 128 + SIGTERM) << program.Said();
  EXPECT_NE(unit.find("SuccessExitStatus=129 130 143"), std::string::npos);
  EXPECT_NE(manager.Said().find("STOPPING=1"), std::string::npos) << manager.Said();
  EXPECT_EQ(program.Errors().find("QGuiApplication"), std::string::npos) << program.Said();

  // --record recorded from the start, as the Record button does: a record for each block.
  const auto recorded = std::filesystem::file_size(station / "store.dat");
  EXPECT_EQ(recorded % 1024, 0u);
  EXPECT_GE(recorded / 1024, static_cast<std::uintmax_t>(sentBlocks)) << program.Said();
  const QImage grabbed(QString::fromStdString((grabs / "latest-hell.png").string()));
  const QImage reference(QString::fromStdString(path("sent.png").string()));
  ASSERT_FALSE(grabbed.isNull()) << program.Said();
  ASSERT_FALSE(reference.isNull());
  const QImage hell = testing::HellDisplayOfGrab(grabbed);
  EXPECT_TRUE(testing::HeardAsSent(testing::PassesOf(reference, sentBlocks),
                                   testing::PassesOf(hell, (hell.width() - 1) * kHellCellHeight)));
  if (!hidden) std::cout << "the plugins were not hidden: no mount namespace for the test\n";
}

// A terminal that stands in for a serial port: the other end of a pseudo-terminal, held open.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) {
      if (const char* name = ptsname(fd_)) device_ = name;
    }
  }
  ~PseudoTerminal() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Device() const { return device_; }

 private:
  int fd_ = -1;
  std::string device_;
};

bool SaysWithin(ChildProcess& program, const std::string& words, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (program.Errors().find(words) == std::string::npos) {
    if (!program.Running() || std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Two receivers on one computer, each in its own folder with its own PTT: both run. A third
// given the first one's folder is refused at start; a fourth given the first one's port runs
// without it, the port's lock naming who holds it, and keys nothing.
TEST(ServiceUnit, StationsSideBySideAreKeptApartByTheFolderAndThePortLocks) {
  testing::TempFolder folder;
  std::string said;
  const std::string wav = (folder.Path() / "cq.wav").string();
  ASSERT_EQ(testing::RunToEnd({TARNWICK_CLI, "send", "CQ", wav}, folder.Path(), "send", 60s, &said),
            0)
      << said;
  PseudoTerminal port1;
  PseudoTerminal port2;
  ASSERT_FALSE(port1.Device().empty());
  ASSERT_FALSE(port2.Device().empty());
  const EnvironmentVariable display("DISPLAY", nullptr);
  const auto station = [&](const std::string& name, const std::string& stationFolder,
                           const std::string& port) {
    std::filesystem::create_directories(folder.Path() / stationFolder);
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{TARNWICK_STATION, "--headless", "--folder",
                                 (folder.Path() / stationFolder).string(), "--capture-wav", wav,
                                 "--playback-wav", (folder.Path() / (name + "-tx.wav")).string(),
                                 "--ptt", "serial:" + port},
        folder.Path(), name);
  };
  auto radio1 = station("radio1", "radio1", port1.Device());
  auto radio2 = station("radio2", "radio2", port2.Device());
  ASSERT_TRUE(SaysWithin(*radio1, "system clock", 20s)) << radio1->Said();
  ASSERT_TRUE(SaysWithin(*radio2, "system clock", 20s)) << radio2->Said();
  EXPECT_EQ(radio1->Errors().find("Cannot open COM Port"), std::string::npos) << radio1->Said();
  EXPECT_EQ(radio2->Errors().find("Cannot open COM Port"), std::string::npos) << radio2->Said();

  auto sameFolder = station("same-folder", "radio1", port2.Device());
  const std::optional<int> refused = sameFolder->Wait(20s);
  ASSERT_TRUE(refused) << sameFolder->Said();
  EXPECT_EQ(*refused, 2);
  EXPECT_NE(sameFolder->Errors().find("is in use by another station (process " +
                                      std::to_string(radio1->Pid()) + ")"),
            std::string::npos)
      << sameFolder->Said();

  auto samePort = station("same-port", "radio3", port1.Device());
  ASSERT_TRUE(SaysWithin(*samePort, "Cannot open COM Port", 20s)) << samePort->Said();
  EXPECT_NE(
      samePort->Errors().find("held by another program (process " + std::to_string(radio1->Pid())),
      std::string::npos)
      << samePort->Said();
  EXPECT_TRUE(samePort->Running());

  for (ChildProcess* program : {radio1.get(), radio2.get(), samePort.get()}) {
    ASSERT_TRUE(program->Signal(SIGTERM));
    const std::optional<int> ended = program->Wait(20s);
    ASSERT_TRUE(ended) << program->Said();
    EXPECT_EQ(*ended, 128 + SIGTERM) << program->Said();
  }
}

}  // namespace
}  // namespace tarnwick
