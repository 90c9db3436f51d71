// SPDX-License-Identifier: GPL-3.0-or-later
// The station program publishing its grabs to real servers on the loopback, as a grabber of the
// community does: each grab at the end of its period by the clock (a clock made by libfaketime),
// sent by SFTP and FTP; a server that stops answering holds up neither the next grab nor
// receiving.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "child_process.h"
#include "fakes/fake_station.h"
#include "publish/grabs/grab_names.h"
#include "receiver/test_signals.h"
#include "upload_servers.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::FileText;
using testing::TempFolder;

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The time-named Hell pictures in `folder`.
std::set<std::string> HellGrabs(const std::filesystem::path& folder) {
  std::set<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (GrabTimeOf(name) && name.ends_with("-hell.png")) names.insert(name);
  }
  return names;
}

std::size_t Count(const std::string& text, const std::string& words) {
  std::size_t n = 0;
  for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1))
    ++n;
  return n;
}

class StationUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(station);
    std::filesystem::create_directories(grabs);
    std::ofstream(station / "QUAMBIX.INI") << "G4ABC NONE";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // `seconds` of quiet band noise, for the station to hear at its own pace.
  std::string Capture(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 11025.0));
    std::uint32_t noise = 1;
    for (std::int16_t& s : samples) {
      noise = noise * 1664525u + 1013904223u;
      s = static_cast<std::int16_t>(static_cast<int>(noise >> 24) - 128);
    }
    const std::string path = (folder.Path() / "capture.wav").string();
    EXPECT_TRUE(testing::WriteWav(path, samples));
    return path;
  }

  TempFolder folder;
  std::filesystem::path station = folder.Path() / "station";
  std::filesystem::path grabs = folder.Path() / "grabs";
};

TEST_F(StationUploadTest,
       AGrabReachesTheSftpServerAndAServerHeldUpHoldsUpNeitherGrabsNorReceiving) {
  testing::SshServer server(folder.Path() / "sshd");
  const std::string why = server.Start();
  if (!why.empty()) {
    if (testing::InCi()) FAIL() << "no SFTP server here: " << why;
    GTEST_SKIP() << "no SFTP server here: " << why;
  }
  const std::filesystem::path remote = folder.Path() / "remote";
  std::filesystem::create_directories(remote);
  std::ofstream(station / "tarnwick.conf")
      << "upload-key = " << server.ClientKey().string()
      << "\nupload-known-hosts = " << server.KnownHosts().string() << "\nlocator = IO91WM\n";
  // Heard at its own pace: 40 s.
  constexpr double kHeardSeconds = 40.0;
  const std::string capture = Capture(kHeardSeconds);
  const std::string url = "sftp://" + server.User() +
                          "@127.0.0.1:" + std::to_string(server.Port()) + remote.string() + "/";
  const auto started = std::chrono::steady_clock::now();
  ChildProcess tarnwick({TARNWICK_STATION, "--folder", station.string(), "--capture-wav", capture,
                         "--playback-wav", (folder.Path() / "tx.wav").string(), "--grab",
                         grabs.string(), "--grab-every", "0.05", "--grab-upload", url},
                        folder.Path(), "tarnwick");

  // The first grab, at the end of the first period of three seconds, reaches the server.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(grabs / "latest-hell.png"); }, 20s))
      << tarnwick.Said();
  const auto grabbed = std::chrono::steady_clock::now();
  // A grab's pictures go one after another: the grab has reached the server when the last one
  // has.
  const auto reached = [&] {
    for (const char* name :
         {"latest-hell.png", "latest-waterfall.png", "latest-stack.png", "latest-24h.png"}) {
      if (!std::filesystem::exists(remote / name)) return false;
    }
    return true;
  };
  ASSERT_TRUE(WaitFor(reached, 10s)) << "no whole grab reached the server within 10 s\n"
                                     << tarnwick.Said();
  std::cerr << "first grab to the server: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - grabbed)
                   .count()
            << " ms\n";

  // The server stops answering for 20 s: the grabs go on every three seconds all the same.
  server.StopAnswering();
  const std::size_t before = HellGrabs(grabs).size();
  EXPECT_TRUE(WaitFor([&] { return HellGrabs(grabs).size() >= before + 4; }, 16s))
      << "the grabs waited for the server\n"
      << tarnwick.Said();
  ASSERT_TRUE(WaitFor(
      [&] { return tarnwick.Errors().find("Cannot upload the pictures: ") != std::string::npos; },
      20s))
      << tarnwick.Said();
  server.Resume();

  // And the station heard its file to the end in its own time: nothing held the passes up.
  ASSERT_TRUE(WaitFor(
      [&] { return tarnwick.Errors().find("end of the capture file") != std::string::npos; }, 40s))
      << tarnwick.Said();
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(took, kHeardSeconds + 10.0) << "receiving was held up";
  // Once the server answers again, the pictures go again, and that is said once.
  ASSERT_TRUE(WaitFor(
      [&] {
        return tarnwick.Errors().find("The pictures are uploaded again") != std::string::npos;
      },
      40s))
      << tarnwick.Said();
  EXPECT_EQ(Count(tarnwick.Errors(), "Cannot upload the pictures: "), 1u) << tarnwick.Said();
  tarnwick.Stop();
  EXPECT_EQ(tarnwick.Errors().find("Cannot save"), std::string::npos) << tarnwick.Said();
}

// Under a clock that libfaketime starts at 20:21:37, grabs of 15 s fall at :45, :00, :15 and are
// named by their periods' starts: the first, partial period 20:21:30 although the station
// started later; and they reach an FTP server, the time-named ones too when asked.
TEST_F(StationUploadTest, GrabsFallOnMultiplesOfThePeriodByTheClockAndReachAnFtpServer) {
  if (TARNWICK_SANITIZED) {
    // libfaketime's clock_gettime, preloaded into a program built with AddressSanitizer, calls
    // itself through the sanitizer's interceptors ("Unexpected recursive calls to
    // clock_gettime()") and the station never gets as far as its first grab.
    GTEST_SKIP() << "libfaketime does not run under AddressSanitizer; the plain tree runs this";
  }
  if (!std::filesystem::exists(kFakeTimeLibrary)) {
    if (testing::InCi()) FAIL() << "no libfaketime (faketime)";
    GTEST_SKIP() << "no libfaketime (faketime)";
  }
  testing::FtpServer server(folder.Path() / "ftp");
  const std::string why = server.Start();
  if (!why.empty()) {
    if (testing::InCi()) FAIL() << "no FTP server here: " << why;
    GTEST_SKIP() << "no FTP server here: " << why;
  }
  std::ofstream(station / "tarnwick.conf") << "upload-netrc = " << server.Netrc().string() << "\n";
  const std::string capture = Capture(60.0);
  setenv("LD_PRELOAD", kFakeTimeLibrary, 1);
  setenv("FAKETIME", "@2026-12-15 20:21:37", 1);
  // The timers keep to the real monotonic clock; only the wall clock is made.
  setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
  ChildProcess tarnwick(
      {TARNWICK_STATION, "--folder", station.string(), "--capture-wav", capture, "--playback-wav",
       (folder.Path() / "tx.wav").string(), "--grab", grabs.string(), "--grab-every", "0.25",
       "--grab-upload", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/incoming/",
       "--grab-upload-all"},
      folder.Path(), "tarnwick");
  unsetenv("LD_PRELOAD");
  unsetenv("FAKETIME");
  unsetenv("FAKETIME_DONT_FAKE_MONOTONIC");

  ASSERT_TRUE(WaitFor([&] { return HellGrabs(server.Incoming()).size() >= 2; }, 45s))
      << tarnwick.Said();
  tarnwick.Stop();
  const std::set<std::string> local = HellGrabs(grabs);
  ASSERT_GE(local.size(), 2u);
  EXPECT_EQ(*local.begin(), "20261215T202130Z-hell.png") << "the first, partial period";
  for (const std::string& name : local) {
    const std::time_t when = *GrabTimeOf(name);
    EXPECT_EQ(when % 15, 0) << name;
  }
  // Exit's grab is saved, not sent: the server has all but that one, the same bytes.
  for (const std::string& name : HellGrabs(server.Incoming())) {
    EXPECT_TRUE(local.count(name)) << name;
    EXPECT_EQ(FileText(server.Incoming() / name), FileText(grabs / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(server.Incoming() / "latest-waterfall.png"));
  EXPECT_FALSE(std::filesystem::exists(server.Incoming() / ".latest-hell.png.part"));
}

}  // namespace
}  // namespace tarnwick
