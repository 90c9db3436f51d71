// SPDX-License-Identifier: GPL-3.0-or-later
// The station's page from elsewhere, end to end: the station program listening to a capture
// file with its page served, a crowd of bad, slow and idle clients while it receives, and a
// real browser (headless Chromium) showing the page.
//
// - The bad requests get an error or nothing, and while the slow and idle clients hold their
//   connections the station goes on: it reaches the end of its capture file, its grabs go on
//   replacing the latest pictures, and the Hell picture it grabs at exit shows the whole text
//   as `tarnwick-cli hell` paints it from the same file.
// - Chromium loads the page and shows the latest Hell picture as the station saved it, grown
//   to the page's width with square pixels, with the station's state beside it.
// - From the start, the page shows the pictures of the period so far, and a phone's screen
//   shows their newest, right edge.
//
// Without Chromium the browser's part is skipped, saying why; in CI, which installs it, it
// fails instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "audio/wav/wav_file.h"
#include "child_process.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "publish/page/http_client.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/receiver_settings.h"
#include "receiver/test_signals.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempFolder;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits, looking every tenth of a second, until `done` holds or `limit` has passed.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// Where `part` stands in `whole` pixel for pixel, or (-1, -1).
QPoint Find(const QImage& whole, const QImage& part) {
  const QImage w = whole.convertToFormat(QImage::Format_RGB32);
  const QImage p = part.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y + p.height() <= w.height(); ++y) {
    for (int x = 0; x + p.width() <= w.width(); ++x) {
      bool same = true;
      for (int py = 0; py < p.height() && same; ++py) {
        const auto* a = reinterpret_cast<const QRgb*>(w.constScanLine(y + py)) + x;
        const auto* b = reinterpret_cast<const QRgb*>(p.constScanLine(py));
        same = std::equal(b, b + p.width(), a);
      }
      if (same) return {x, y};
    }
  }
  return {-1, -1};
}

// The Hell picture (629 pixels wide) grown to a page this wide is drawn exactly twice its size:
// 2 × 629, its border and the page's margins.
constexpr int kWideScreen = 2 * (kGrabAreaLeft + 521 + kGrabRightMargin) + 2 + 16;
// A phone's screen, narrower than the picture.
constexpr int kPhoneScreen = 390;

// `image` with every pixel a square of `factor` × `factor`.
QImage Enlarged(const QImage& image, int factor) {
  return image.convertToFormat(QImage::Format_RGB32)
      .scaled(image.width() * factor, image.height() * factor, Qt::IgnoreAspectRatio,
              Qt::FastTransformation);
}

class StationPageTest : public ::testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }

  void RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TARNWICK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string said;
    ASSERT_EQ(testing::RunToEnd(argv, folder.Path(), "tarnwick-cli", 60s, &said), 0) << said;
  }

  // The page's port, from the line the station writes when it starts serving.
  int PortOf(const ChildProcess& station) const {
    static const std::regex kLine("the station's page is at http://127\\.0\\.0\\.1:([0-9]+)/");
    std::smatch match;
    const std::string said = station.Errors();
    return std::regex_search(said, match, kLine) ? std::stoi(match[1]) : 0;
  }

  // The station program on `blocks` quiet blocks of a recording, serving its page on the
  // loopback: `serving`, and the port it serves on.
  void StartServing(int blocks, int& port) {
    const std::string capture = Path("capture.wav").string();
    ASSERT_TRUE(testing::WriteWav(capture, std::vector<std::int16_t>(blocks * kBlockLength)));
    const std::filesystem::path station = Path("station");
    std::filesystem::create_directories(station);
    std::ofstream(station / "QUAMBIX.INI") << "G4ABC NONE";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    serving = std::make_unique<ChildProcess>(
        std::vector<std::string>{TARNWICK_STATION, "--folder", station.string(), "--capture-wav",
                                 capture, "--playback-wav", Path("tx.wav").string(), "--serve",
                                 "127.0.0.1:0"},
        folder.Path(), "tarnwick");
    ASSERT_TRUE(WaitFor([&] { return PortOf(*serving) > 0 || !serving->Running(); }, 20s))
        << serving->Said();
    port = PortOf(*serving);
    ASSERT_GT(port, 0) << serving->Said();
  }

  // The station serving, still running, ends on SIGTERM as it should.
  void StopServing() {
    ASSERT_TRUE(serving->Running()) << serving->Said();
    serving->Signal(SIGTERM);
    const auto ended = serving->Wait(20s);
    ASSERT_TRUE(ended) << serving->Said();
    EXPECT_EQ(*ended, 128 + SIGTERM) << serving->Said();
  }

  // Runs Chromium headless on `url` with `what` (--screenshot=..., --dump-dom): as root it
  // needs no sandbox, and with the machine's network closed nothing must try to reach out.
  std::optional<int> Chromium(const std::vector<std::string>& what, const std::string& url,
                              std::string* said, int width = kWideScreen) {
    const std::filesystem::path profile = Path("chromium-profile-" + std::to_string(++runs_));
    std::vector<std::string> argv{"chromium",
                                  "--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profile.string(),
                                  "--hide-scrollbars",
                                  "--force-device-scale-factor=1",
                                  "--window-size=" + std::to_string(width) + ",1100"};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.push_back(url);
    return testing::RunToEnd(argv, folder.Path(), "chromium-" + std::to_string(runs_), 90s, said);
  }

  TempFolder folder;
  std::unique_ptr<ChildProcess> serving;
  int runs_ = 0;
};

TEST_F(StationPageTest, BadClientsHoldNothingUpAndABrowserShowsTheLatestGrab) {
  // "CQ" in noise: about 80 s of signal, played to the station four times faster than real
  // time, so that it is still arriving while the clients below crowd the page.
  const std::string sent = Path("sent.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", "CQ", sent, "--level", "-30", "--noise", "-45"}));
  ASSERT_NO_FATAL_FAILURE(
      RunCli({"hell", sent, Path("sent.png").string(), "--sensitivity",
              std::to_string(kStartSensitivity), "--threshold", std::to_string(kStartThreshold)}));
  // What the station hears: the signal, then two columns of quiet, so that the text's last
  // column is finished when the file ends.
  WavReader reader;
  ASSERT_TRUE(reader.Open(sent));
  std::vector<std::int16_t> heard(static_cast<std::size_t>(reader.FrameCount()));
  heard.resize(static_cast<std::size_t>(reader.Read(heard.data(), reader.FrameCount())));
  const auto sentBlocks = static_cast<std::int64_t>(heard.size()) / kBlockLength;
  heard.resize(static_cast<std::size_t>((sentBlocks + 2 * kHellCellHeight) * kBlockLength));
  const std::string capture = Path("capture.wav").string();
  ASSERT_TRUE(testing::WriteWav(capture, heard));
  const std::filesystem::path station = Path("station");
  const std::filesystem::path grabs = Path("grabs");
  std::filesystem::create_directories(station);
  std::filesystem::create_directories(grabs);
  std::ofstream(station / "QUAMBIX.INI") << "G4ABC NONE";

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ChildProcess tarnwick({TARNWICK_STATION, "--folder", station.string(), "--capture-wav", capture,
                         "--pace", "4", "--playback-wav", Path("tx.wav").string(), "--grab",
                         grabs.string(), "--grab-every", "0.05", "--serve", "127.0.0.1:0"},
                        folder.Path(), "tarnwick");
  ASSERT_TRUE(WaitFor([&] { return PortOf(tarnwick) > 0 || !tarnwick.Running(); }, 20s))
      << tarnwick.Said();
  const int port = PortOf(tarnwick);
  ASSERT_GT(port, 0) << tarnwick.Said();

  const struct {
    const char* name;
    std::string request;
  } bad[] = {
      {"a long path", "GET /" + std::string(100'000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"..", "GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"percent-encoded ..", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"the station's folder", "GET /station/QUAMBIX.INI HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"POST", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\nTx ON\r\n"},
      {"PUT", "PUT /latest-hell.png HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\nx"},
      {"DELETE", "DELETE /latest-hell.png HTTP/1.1\r\nHost: x\r\n\r\n"},
  };
  for (const auto& b : bad) {
    const std::string answer = testing::Exchange(port, b.request, 15s);
    const int status = testing::StatusOf(answer);
    // Answered, each with its error: the request was read and refused, not lost.
    EXPECT_GE(status, 400) << b.name << ": " << answer.substr(0, 300);
    EXPECT_EQ(answer.find("root:"), std::string::npos) << b.name;
    EXPECT_EQ(answer.find("G4ABC NONE"), std::string::npos) << b.name;
  }

  // A client that never finishes its request, and a crowd of idle connections, held open
  // through the rest of the reception.
  std::vector<std::unique_ptr<testing::RawConnection>> crowd;
  crowd.push_back(std::make_unique<testing::RawConnection>(port));
  ASSERT_TRUE(crowd.back()->Send("GET / HTTP/1.1\r\nHost: station\r\nX-Slow: "));
  for (int k = 0; k < 40; ++k) crowd.push_back(std::make_unique<testing::RawConnection>(port));

  // The station goes on receiving to the end of its file, and grabbing, with the crowd there.
  ASSERT_TRUE(WaitFor(
      [&] { return tarnwick.Errors().find("end of the capture file") != std::string::npos; }, 180s))
      << "the station did not reach the end of its capture file\n"
      << tarnwick.Said();
  // A grab replaces the picture whole, by a new file renamed over the old: a new inode. Its
  // bytes may well be the same, with the display standing still and the caption's minute too.
  const auto inodeOf = [&] {
    struct stat st {};
    return ::stat((grabs / "latest-hell.png").c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  const ino_t before = inodeOf();
  EXPECT_TRUE(WaitFor([&] { return inodeOf() != before; }, 30s)) << "the grabs stopped";
  crowd.clear();

  if (!testing::OnPath("chromium")) {
    if (InCi()) FAIL() << "no chromium: CI installs it with scripts/install-deps.sh";
  } else {
    // The page as a browser shows it holds the latest Hell picture pixel for pixel. A grab
    // may land between the browser's load and the look at the file: then again.
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    bool shown = false;
    std::string said;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
      const std::string latest = FileBytes(grabs / "latest-hell.png");
      const std::filesystem::path shot = Path("shot-" + std::to_string(attempt) + ".png");
      ASSERT_EQ(Chromium({"--screenshot=" + shot.string()}, url, &said), 0) << said;
      if (FileBytes(grabs / "latest-hell.png") != latest) continue;
      QImage grabbed;
      ASSERT_TRUE(grabbed.loadFromData(reinterpret_cast<const uchar*>(latest.data()),
                                       static_cast<int>(latest.size()), "PNG"));
      const QImage screenshot(QString::fromStdString(shot.string()));
      ASSERT_FALSE(screenshot.isNull()) << said;
      // Grown to the page's width, each pixel a square of two.
      const QPoint at = Find(screenshot, Enlarged(grabbed, 2));
      EXPECT_NE(at, QPoint(-1, -1)) << "the screenshot " << shot << " does not show the grab";
      shown = true;
    }
    EXPECT_TRUE(shown) << "a grab landed during every look";
    std::string dom;
    ASSERT_EQ(Chromium({"--dump-dom"}, url, &said), 0) << said;
    dom = said;
    EXPECT_NE(dom.find("Station G4ABC"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<p>Receiving</p>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("src=\"latest-hell.png?grab="), std::string::npos) << dom;
  }

  ASSERT_TRUE(tarnwick.Running()) << tarnwick.Said();
  tarnwick.Signal(SIGTERM);
  const auto ended = tarnwick.Wait(20s);
  ASSERT_TRUE(ended) << "the station did not end within 20 s of SIGTERM\n" << tarnwick.Said();
  EXPECT_EQ(*ended, 128 + SIGTERM) << tarnwick.Said();

  // The Hell picture of the whole file, grabbed at exit, as tarnwick-cli paints it.
  const QImage grabbed(QString::fromStdString((grabs / "latest-hell.png").string()));
  const QImage reference(QString::fromStdString(Path("sent.png").string()));
  ASSERT_FALSE(grabbed.isNull());
  ASSERT_FALSE(reference.isNull());
  const QImage hell = testing::HellDisplayOfGrab(grabbed);
  const testing::HellPasses sentPasses = testing::PassesOf(reference, static_cast<int>(sentBlocks));
  const testing::HellPasses passes = testing::PassesOf(hell, (hell.width() - 1) * kHellCellHeight);
  EXPECT_TRUE(testing::HeardAsSent(sentPasses, passes));
}

// From the moment the page is served, it says the station is starting until the station has
// read its settings, and then it says whose station it is: never a station of no callsign.
// (Start-up may well be over before the first look; a page made before it would stand until
// the next publication, two seconds later.)
TEST_F(StationPageTest, ThePageWaitsForTheStationToHaveStarted) {
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(StartServing(40, port));

  // Asked as fast as it answers, from the first moment.
  std::string first;
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (first.empty() && std::chrono::steady_clock::now() < giveUp) {
    const std::string answer = testing::Get(port, "/status.txt");
    const int status = testing::StatusOf(answer);
    if (status == 200) {
      first = testing::BodyOf(answer);
    } else {
      ASSERT_EQ(status, 503) << answer.substr(0, 300);
      EXPECT_EQ(testing::BodyOf(answer), "The station is starting.\n");
    }
  }
  EXPECT_EQ(first.rfind("Station G4ABC\n", 0), 0u) << first;

  StopServing();
}

// Right after the start, long before the first grab period of ten minutes is over, the page
// shows the pictures of the period so far: on a wide screen grown to its width, every pixel a
// square; on a phone's, at their own size, scrolled so that their right edge, the newest
// columns, is in sight.
TEST_F(StationPageTest, ThePicturesAreShownFromTheStartGrownOrFromTheirNewestEdge) {
  int port = 0;
  ASSERT_NO_FATAL_FAILURE(StartServing(400, port));
  ChildProcess& tarnwick = *serving;
  const auto hellPng = [&] {
    const std::string answer = testing::Get(port, "/latest-hell.png");
    return testing::StatusOf(answer) == 200 ? testing::BodyOf(answer) : std::string{};
  };
  ASSERT_TRUE(WaitFor([&] { return !hellPng().empty(); }, 20s))
      << "no pictures on the page after the start\n"
      << testing::BodyOf(testing::Get(port, "/status.txt")) << tarnwick.Said();
  EXPECT_NE(testing::BodyOf(testing::Get(port, "/")).find("<img id=\"hell\""), std::string::npos);

  if (!testing::OnPath("chromium")) {
    if (InCi()) FAIL() << "no chromium: CI installs it with scripts/install-deps.sh";
    GTEST_SKIP() << "no chromium";
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  // The page's pictures stand until the period's end; should it fall between the look at the
  // picture and the browser's, look again.
  for (const int width : {kWideScreen, kPhoneScreen}) {
    SCOPED_TRACE(width);
    bool looked = false;
    for (int attempt = 0; attempt < 3 && !looked; ++attempt) {
      const std::string png = hellPng();
      const std::filesystem::path shot =
          Path("shot-" + std::to_string(width) + "-" + std::to_string(attempt) + ".png");
      std::string said;
      ASSERT_EQ(Chromium({"--screenshot=" + shot.string()}, url, &said, width), 0) << said;
      if (hellPng() != png) continue;
      looked = true;
      QImage picture;
      ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                       static_cast<int>(png.size()), "PNG"));
      const QImage screenshot(QString::fromStdString(shot.string()));
      ASSERT_FALSE(screenshot.isNull()) << said;
      if (width == kWideScreen) {
        EXPECT_NE(Find(screenshot, Enlarged(picture, 2)), QPoint(-1, -1))
            << "the screenshot " << shot << " does not show the picture at twice its size";
        continue;
      }
      // The right part, the newest columns and the right end of the caption, in sight at the
      // picture's own size; its left part, the channels' frequencies, scrolled off.
      constexpr int kPart = 300;
      const QPoint right =
          Find(screenshot, picture.copy(picture.width() - kPart, 0, kPart, picture.height()));
      EXPECT_NE(right, QPoint(-1, -1)) << "the newest columns are not in sight in " << shot;
      EXPECT_LE(right.x() + kPart, kPhoneScreen);
      EXPECT_EQ(Find(screenshot, picture.copy(0, 0, kGrabAreaLeft, picture.height())),
                QPoint(-1, -1))
          << "the picture's left edge is in sight: it has not been scrolled to its newest";
    }
    EXPECT_TRUE(looked) << "a grab landed during every look";
  }

  StopServing();
}

}  // namespace
}  // namespace tarnwick
