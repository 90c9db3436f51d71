// The station through a real sound server, as most desktops run it: a PulseAudio server of
// the test's own with a null sink "radio" standing in for the radio. The station is given no
// sound option at all, so it takes ALSA's "default" device, which reaches the server when one
// runs; the server's default source is the sink's monitor, so the station hears whatever is
// played into the sink, and whatever the station plays lands in the sink.
//
// - Receive: the audio of `tarnwick-cli send` is played into the sink with paplay while the
//   station program runs; at SIGTERM it grabs its Hell display, which must show the text as
//   `tarnwick-cli hell` paints it from the same file.
// - Transmit: a station built here on the real sound card devices sends the same text while
//   parecord records the sink's monitor; the recording must hold `send`'s file sample for
//   sample.
//
// The sink runs at the station's own format, so nothing on the way resamples: what the
// station sends arrives bit for bit, and a lost, doubled or inserted sample anywhere shows.
//
// Without the sound server's programs the cases skip, saying why; in CI, which installs
// them, they fail instead.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/sound_setup.h"
#include "audio/wav_file.h"
#include "child_process.h"
#include "core/clock.h"
#include "core/memory_controls.h"
#include "core/memory_window_thread.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "pulse_server.h"
#include "receiver/receiver_settings.h"
#include "station/station.h"
#include "ui/grab_pictures.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HellPasses;
using testing::PulseServer;
using testing::TempFolder;

// One character of five columns, 75 blocks or 28 s on air: its three columns of tone start
// and end on different rows, so a pass lost or doubled between them moves one against the
// others.
constexpr const char* kText = "1";

constexpr auto kBlockTime = std::chrono::microseconds(1'000'000LL * kBlockLength / kSampleRate);

template <typename Duration>
std::chrono::milliseconds Ms(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d);
}

// Why the station, on ALSA's "default" device, may not reach the server.
constexpr const char* kNoRoute =
    "ALSA's \"default\" device does not lead to the sound server. On Debian the pulse "
    "plugin (libasound2-plugins) sends it there whenever a PulseAudio server runs; a "
    "machine whose ALSA configuration names another default (PipeWire's, /etc/asound.conf) "
    "sends it elsewhere.\n";

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::vector<std::int16_t> SamplesOf(const std::filesystem::path& wav) {
  WavReader reader;
  if (!reader.Open(wav.string())) return {};
  std::vector<std::int16_t> samples(static_cast<size_t>(reader.FrameCount()));
  samples.resize(static_cast<size_t>(reader.Read(samples.data(), reader.FrameCount())));
  return samples;
}

// Raw 16-bit little-endian mono, as parecord --raw writes it; a last odd byte is left out.
std::vector<std::int16_t> RawSamplesOf(const std::filesystem::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (size_t k = 0; k < samples.size(); ++k) {
    samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                           (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  }
  return samples;
}

std::ptrdiff_t FirstSoundOf(const std::vector<std::int16_t>& samples) {
  const auto it = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s; });
  return it == samples.end() ? -1 : it - samples.begin();
}

// Whether `recorded`, the sink's monitor while the station sent, holds `sent` (send's file)
// sample for sample, moved only by where the recording started: the two are lined up on
// their first sample of sound, and every recorded sample must equal the sent one it then
// stands beside, and be silent before and after the sent file. One sample lost, doubled or
// changed anywhere moves or alters everything after it.
::testing::AssertionResult RecordedAsSent(const std::vector<std::int16_t>& sent,
                                          const std::vector<std::int16_t>& recorded) {
  const std::ptrdiff_t sentStart = FirstSoundOf(sent);
  const std::ptrdiff_t recordedStart = FirstSoundOf(recorded);
  if (recordedStart < 0) return ::testing::AssertionFailure() << "the recording is silent";
  const auto sentLength = static_cast<std::ptrdiff_t>(sent.size());
  const auto recordedLength = static_cast<std::ptrdiff_t>(recorded.size());
  if (recordedLength - recordedStart < sentLength - sentStart) {
    return ::testing::AssertionFailure()
           << "the recording ends " << (sentLength - sentStart) - (recordedLength - recordedStart)
           << " samples before the sent file";
  }
  const std::ptrdiff_t offset = recordedStart - sentStart;
  std::ostringstream first;
  std::int64_t unlike = 0;
  for (std::ptrdiff_t k = 0; k < recordedLength; ++k) {
    const std::ptrdiff_t s = k - offset;
    const std::int16_t want = s >= 0 && s < sentLength ? sent[static_cast<size_t>(s)] : 0;
    if (recorded[static_cast<size_t>(k)] == want) continue;
    if (++unlike <= 5) {
      first << "recorded sample " << k << " is " << recorded[static_cast<size_t>(k)] << ", sent "
            << want << " (block " << s / kBlockLength << " of the sent file, sample "
            << s % kBlockLength << ")\n";
    }
  }
  if (unlike == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << unlike << " of " << recordedLength << " recorded samples differ from the sent file:\n"
         << first.str();
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server.Start();
    if (why.empty()) return;
    if (InCi()) {
      FAIL() << "the sound server does not run: " << why
             << "\nCI installs it with scripts/install-deps.sh, so there it must run";
    }
    GTEST_SKIP() << "no sound server on this machine, so the station cannot be tried through "
                    "one: "
                 << why;
  }

  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }

  void RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TARNWICK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string said;
    const auto status = testing::RunToEnd(argv, folder.Path(), "tarnwick-cli", 60s, &said);
    ASSERT_EQ(status, 0) << said;
  }

  // A folder for the station with a configuration file, so that it starts without asking
  // for Set Up; no callsign, so no Morse ident, and no serial port.
  std::filesystem::path StationFolder() const {
    const std::filesystem::path station = Path("station");
    std::filesystem::create_directories(station);
    std::ofstream(station / "QUAMBIX.INI") << "NOCALL NONE";
    return station;
  }

  TempFolder folder;
  PulseServer server{folder.Path()};
};

TEST_F(SoundServerTest, TheStationReadsTheTextPlayedIntoTheSink) {
  const std::string sent = Path("sent.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", kText, sent}));
  // The sliders where the station starts them.
  ASSERT_NO_FATAL_FAILURE(
      RunCli({"hell", sent, Path("sent.png").string(), "--sensitivity",
              std::to_string(kStartSensitivity), "--threshold", std::to_string(kStartThreshold)}));
  const std::int64_t sentBlocks = static_cast<std::int64_t>(SamplesOf(sent).size()) / kBlockLength;
  ASSERT_GT(sentBlocks, 0);

  const std::filesystem::path grabs = Path("grabs");
  std::filesystem::create_directories(grabs);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ChildProcess station(
      {TARNWICK_STATION, "--folder", StationFolder().string(), "--grab", grabs.string()},
      folder.Path(), "tarnwick");
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 20s))
      << "the station's capture did not reach the sound server within 20 s: " << kNoRoute
      << station.Said();

  std::string said;
  const auto played = testing::RunToEnd({"paplay", "--device=radio", sent}, folder.Path(), "paplay",
                                        Ms(kBlockTime * sentBlocks + 20s), &said);
  ASSERT_EQ(played, 0) << "paplay did not play the file into the sink\n" << said;
  // The last blocks pass through the analysis, and the column holding the end of the text is
  // finished: one column of passes and two for the way through the server.
  std::this_thread::sleep_for(kBlockTime * (kHellCellHeight + 2));
  ASSERT_TRUE(station.Running()) << station.Said();
  station.Signal(SIGTERM);
  const auto ended = station.Wait(20s);
  ASSERT_TRUE(ended) << "the station did not end within 20 s of SIGTERM\n" << station.Said();
  EXPECT_EQ(*ended, 128 + SIGTERM) << station.Said();
  EXPECT_EQ(station.Errors().find("Cannot Open Audio"), std::string::npos) << station.Said();

  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(grabs)) {
    if (entry.path().string().ends_with("-hell.png") &&
        entry.path().filename() != "latest-hell.png") {
      pictures.push_back(entry.path());
    }
  }
  ASSERT_EQ(pictures.size(), 1u) << "one grab at exit\n" << station.Said();
  const QImage grabbed(QString::fromStdString(pictures[0].string()));
  const QImage reference(QString::fromStdString(Path("sent.png").string()));
  ASSERT_FALSE(grabbed.isNull());
  ASSERT_FALSE(reference.isNull());

  const HellPasses sentPasses = testing::PassesOf(reference, static_cast<int>(sentBlocks));
  // The Hell display stands in the grab beside its caption and scale; its rightmost column is
  // still being built, the columns left of it are finished.
  const QImage hell = grabbed.copy(kGrabAreaLeft, kGrabAreaTop, 521, 280);
  const HellPasses heard = testing::PassesOf(hell, (hell.width() - 1) * kHellCellHeight);

  EXPECT_TRUE(testing::HeardAsSent(sentPasses, heard));
}

// Serves the window's thread of a station without a window, as its event loop would, until
// `done` holds (asked every tenth of a second) or `limit` has passed; returns whether it held.
template <typename Condition>
bool ServeUntil(MemoryWindowThread& window, Condition done, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  auto nextLook = std::chrono::steady_clock::now();
  for (;;) {
    window.RunPending();
    if (std::chrono::steady_clock::now() >= nextLook) {
      if (done()) return true;
      nextLook += 100ms;
    }
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(2ms);
  }
}

TEST_F(SoundServerTest, TheStationTransmitsIntoTheSinkSampleForSample) {
  const std::string sent = Path("sent.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", kText, sent}));
  const std::vector<std::int16_t> expected = SamplesOf(sent);
  const std::ptrdiff_t expectedStart = FirstSoundOf(expected);
  ASSERT_GT(expectedStart, 0);

  const std::filesystem::path recording = Path("recorded.raw");
  ChildProcess recorder({"parecord", "--device=radio.monitor", "--raw", "--format=s16le",
                         "--rate=11025", "--channels=1", recording.string()},
                        folder.Path(), "parecord");
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 10s))
      << "parecord did not start recording within 10 s\n"
      << recorder.Said();

  {
    SoundDevices sound = MakeSoundDevices(SoundOptions{});
    ASSERT_EQ(sound.error, "");
    MemoryControls controls;
    testing::FakeSerialLines serial;
    SystemClock clock;
    MemoryWindowThread window;
    Station station(controls,
                    StationDevices{*sound.capture, *sound.playback, serial, clock, window},
                    StationFolder());
    station.FormActivate();
    ASSERT_TRUE(station.Streams().PlaybackIsOpen()) << "ALSA's default output did not open";
    ASSERT_TRUE(server.WaitForPlayingStreams(1, 10s))
        << "the station's output did not reach the sound server within 10 s: " << kNoRoute;
    controls.InsertText(Component::Memo1, kText);
    station.Button4Click();

    // Until the whole transmission, and the silence after it, has reached the sink.
    const auto whole = [&] {
      const std::vector<std::int16_t> got = RawSamplesOf(recording);
      const std::ptrdiff_t start = FirstSoundOf(got);
      return start >= 0 && static_cast<std::ptrdiff_t>(got.size()) - start >=
                               static_cast<std::ptrdiff_t>(expected.size()) - expectedStart;
    };
    const auto limit = kBlockTime * (expected.size() / kBlockLength) + 20s;
    const bool arrived = ServeUntil(window, whole, Ms(limit));
    station.Button5Click();
    ASSERT_TRUE(arrived) << "the transmission did not reach the sink in time\n" << recorder.Said();
  }
  recorder.Stop();

  EXPECT_TRUE(RecordedAsSent(expected, RawSamplesOf(recording)));
}

}  // namespace
}  // namespace tarnwick
