// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <iostream>
#include <sstream>
#include <thread>

#include "audio/setup/sound_setup.h"
#include "audio/wav/wav_file.h"
#include "base/clock.h"
#include "child_process.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "publish/pictures/grab_pictures.h"
#include "pulse_server.h"
#include "receiver/receiver_settings.h"
#include "station/station.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HellPasses;
using testing::PulseServer;
using testing::TempFolder;
using testing::WaitToSay;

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

// Waits (boundedly) until `program` has printed `words` on stdout.
bool WaitToPrint(ChildProcess& program, const std::string& words, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (program.Output().find(words) == std::string::npos) {
    if (!program.Running() || std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

int Count(const std::string& text, const std::string& words) {
  int n = 0;
  for (auto at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++n;
  return n;
}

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

  // The audio of `kText` as `send` writes it, and its Hell picture as `hell` paints it with the
  // station's starting sliders; the blocks of the audio.
  std::int64_t MakeSentFiles() {
    const std::string sent = Path("sent.wav").string();
    RunCli({"send", kText, sent});
    RunCli({"hell", sent, Path("sent.png").string(), "--sensitivity",
            std::to_string(kStartSensitivity), "--threshold", std::to_string(kStartThreshold)});
    return static_cast<std::int64_t>(SamplesOf(sent).size()) / kBlockLength;
  }

  // The station program on the sound server, grabbing its pictures into `grabs` at exit.
  ChildProcess StartStation(const std::filesystem::path& grabs) {
    std::filesystem::create_directories(grabs);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return ChildProcess(
        {TARNWICK_STATION, "--folder", StationFolder().string(), "--grab", grabs.string()},
        folder.Path(), "tarnwick");
  }

  // Plays the sent file into the sink, ends the station with SIGTERM and compares the Hell
  // display it grabbed at exit with the file's own picture.
  void PlayAndCheckTheGrab(ChildProcess& station, const std::filesystem::path& grabs,
                           std::int64_t sentBlocks) {
    std::string said;
    const auto played =
        testing::RunToEnd({"paplay", "--device=radio", Path("sent.wav").string()}, folder.Path(),
                          "paplay", Ms(kBlockTime * sentBlocks + 20s), &said);
    ASSERT_EQ(played, 0) << "paplay did not play the file into the sink\n" << said;
    // The last blocks pass through the analysis, and the column holding the end of the text is
    // finished: one column of passes and two for the way through the server.
    std::this_thread::sleep_for(kBlockTime * (kHellCellHeight + 2));
    ASSERT_TRUE(station.Running()) << station.Said();
    station.Signal(SIGTERM);
    const auto ended = station.Wait(20s);
    ASSERT_TRUE(ended) << "the station did not end within 20 s of SIGTERM\n" << station.Said();
    EXPECT_EQ(*ended, 128 + SIGTERM) << station.Said();

    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(grabs)) {
      if (entry.path().string().ends_with("-hell.png") &&
          entry.path().filename() != "latest-hell.png") {
        pictures.push_back(entry.path());
      }
    }
    // The grab at exit, the last: one more when the run crossed the end of a grab period by the
    // clock.
    ASSERT_GE(pictures.size(), 1u) << "a grab at exit\n" << station.Said();
    ASSERT_LE(pictures.size(), 2u) << station.Said();
    const QImage grabbed(QString::fromStdString((grabs / "latest-hell.png").string()));
    const QImage reference(QString::fromStdString(Path("sent.png").string()));
    ASSERT_FALSE(grabbed.isNull());
    ASSERT_FALSE(reference.isNull());
    const HellPasses sentPasses = testing::PassesOf(reference, static_cast<int>(sentBlocks));
    // The Hell display stands in the grab beside its caption and scale; its rightmost column is
    // still being built, the columns left of it are finished.
    const QImage hell = testing::HellDisplayOfGrab(grabbed);
    const HellPasses heard = testing::PassesOf(hell, (hell.width() - 1) * kHellCellHeight);
    EXPECT_TRUE(testing::HeardAsSent(sentPasses, heard));
  }

  TempFolder folder;
  PulseServer server{folder.Path()};
};

TEST_F(SoundServerTest, TheStationReadsTheTextPlayedIntoTheSink) {
  const std::int64_t sentBlocks = MakeSentFiles();
  ASSERT_GT(sentBlocks, 0);
  const std::filesystem::path grabs = Path("grabs");
  ChildProcess station = StartStation(grabs);
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 20s))
      << "the station's capture did not reach the sound server within 20 s: " << kNoRoute
      << station.Said();
  ASSERT_NO_FATAL_FAILURE(PlayAndCheckTheGrab(station, grabs, sentBlocks));
  EXPECT_EQ(station.Errors().find("Cannot Open Audio"), std::string::npos) << station.Said();
}

// The sink goes while the station receives (a USB sound card unplugged) and comes back: the
// station says so both times, and receives again as if nothing had happened.
TEST_F(SoundServerTest, TheStationHearsAgainOnceTheUnloadedSinkIsBack) {
  const std::int64_t sentBlocks = MakeSentFiles();
  ASSERT_GT(sentBlocks, 0);
  const std::filesystem::path grabs = Path("grabs");
  ChildProcess station = StartStation(grabs);
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 20s)) << kNoRoute << station.Said();

  const auto unloaded = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.UnloadSink()) << server.Log();
  ASSERT_TRUE(WaitToSay(station, "Audio input lost", 20s)) << station.Said();
  const auto toldLost = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(4s);  // a few tries while it is gone
  const auto loaded = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.LoadSink()) << server.Log();
  ASSERT_TRUE(WaitToSay(station, "Audio input back", 30s)) << station.Said();
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 20s)) << station.Said();
  std::cout << "input lost said " << Ms(toldLost - unloaded).count()
            << " ms after the unload; back " << Ms(back - loaded).count() << " ms after the load\n";

  ASSERT_NO_FATAL_FAILURE(PlayAndCheckTheGrab(station, grabs, sentBlocks));
  const std::string said = station.Errors();
  EXPECT_EQ(Count(said, "Audio input lost"), 1) << said;
  EXPECT_EQ(Count(said, "Audio input back"), 1) << said;
}

// The station held up while the text comes (stopped by SIGSTOP, as a debugger or a machine
// too loaded to run it does, and let go with SIGCONT): the sound server keeps what the station
// did not take, and the station, running again, takes all of it at its own pace. The Hell
// display shows the text whole, every pass in its place, and nothing was lost to be said.
TEST_F(SoundServerTest, AStationHeldUpWhileTheTextComesHearsItWhole) {
  const std::int64_t sentBlocks = MakeSentFiles();
  ASSERT_GT(sentBlocks, 0);
  const std::filesystem::path grabs = Path("grabs");
  ChildProcess station = StartStation(grabs);
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 20s)) << kNoRoute << station.Said();
  constexpr auto kHeld = 10s;
  std::thread holder([&] {
    std::this_thread::sleep_for(8s);  // into the text's second column
    station.Signal(SIGSTOP);
    std::this_thread::sleep_for(kHeld);
    station.Signal(SIGCONT);
  });
  ASSERT_GT(kBlockTime * sentBlocks, 8s + kHeld + 2s) << "held up while the text comes";
  PlayAndCheckTheGrab(station, grabs, sentBlocks);
  holder.join();
  EXPECT_EQ(station.Errors().find("Audio input:"), std::string::npos) << station.Said();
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
    controls.InsertText(Component::Memo1, kText);
    // The output's stream runs only while transmitting.
    station.Button4Click();
    ASSERT_TRUE(server.WaitForPlayingStreams(1, 10s))
        << "the station's output did not reach the sound server within 10 s: " << kNoRoute;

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

// The sink goes in the middle of a transmission: the output's stream fails, and the station
// drops PTT and ends the transmission at once, on the sound library's word alone (no look of
// the supervisor is needed), with the text not yet sent still in the box. Once the sink is
// back, the output is opened again, and the next Tx ON goes out sample for sample.
TEST_F(SoundServerTest, AnOutputLostMidTransmissionEndsItAndTheNextIsSampleExact) {
  const std::string sent = Path("sent.wav").string();
  ASSERT_NO_FATAL_FAILURE(RunCli({"send", kText, sent}));
  const std::vector<std::int16_t> expected = SamplesOf(sent);
  const std::ptrdiff_t expectedStart = FirstSoundOf(expected);
  ASSERT_GT(expectedStart, 0);

  SoundDevices sound = MakeSoundDevices(SoundOptions{});
  ASSERT_EQ(sound.error, "");
  testing::FakeControls controls;
  testing::FakeSerialLines serial;
  SystemClock clock;
  MemoryWindowThread window;
  const std::filesystem::path stationFolder = StationFolder();
  std::ofstream(stationFolder / "QUAMBIX.INI") << "NOCALL COM1";
  Station station(controls, StationDevices{*sound.capture, *sound.playback, serial, clock, window},
                  stationFolder);
  station.FormActivate();
  ASSERT_TRUE(station.Streams().PlaybackIsOpen()) << "ALSA's default output did not open";

  {
    const std::filesystem::path first = Path("first.raw");
    ChildProcess recorder({"parecord", "--device=radio.monitor", "--raw", "--format=s16le",
                           "--rate=11025", "--channels=1", first.string()},
                          folder.Path(), "parecord");
    ASSERT_TRUE(server.WaitForRecordingStreams(1, 10s)) << recorder.Said();
    controls.InsertText(Component::Memo1, kText);
    station.Button4Click();
    // Until the tone of the text is on the air.
    ASSERT_TRUE(ServeUntil(
        window, [&] { return FirstSoundOf(RawSamplesOf(first)) >= 0; }, 30s))
        << "nothing reached the sink\n"
        << recorder.Said();
    ASSERT_TRUE(serial.rts);
    const auto unloaded = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.UnloadSink()) << server.Log();
    ASSERT_TRUE(ServeUntil(
        window, [&] { return !serial.rts; }, 20s))
        << "PTT stayed up";
    std::cout << "PTT low " << Ms(std::chrono::steady_clock::now() - unloaded).count()
              << " ms after the unload\n";
  }
  EXPECT_FALSE(station.State().TxActive);
  EXPECT_FALSE(serial.dtr);
  EXPECT_EQ(controls.Text(Component::Memo1), kText) << "the text cut short is still to be sent";
  // The input, on the same server, is lost with it.
  std::vector<std::string> boxes;
  for (const auto& box : controls.Boxes()) boxes.push_back(box.text.substr(0, box.text.find('\n')));
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(),
                       "Audio output lost: its stream stopped by itself (the card or its sound "
                       "server went away)"),
            1);

  // Back: the supervisor's looks, as the window's timer gives them, open the output again.
  ASSERT_TRUE(server.LoadSink()) << server.Log();
  const auto loaded = std::chrono::steady_clock::now();
  auto nextLook = loaded;
  ASSERT_TRUE(ServeUntil(
      window,
      [&] {
        if (std::chrono::steady_clock::now() >= nextLook) {
          station.SuperviseDevices();
          nextLook += std::chrono::milliseconds(DeviceSupervisor::kTickMs);
        }
        return !station.Supervisor().OutputLost() && !station.Supervisor().InputLost();
      },
      30s))
      << "the output was not opened again";
  std::cout << "output back " << Ms(std::chrono::steady_clock::now() - loaded).count()
            << " ms after the load\n";
  // The input, on the same server's monitor, may come back a look or two after the output.
  const auto& after = controls.Boxes();
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [](const auto& box) {
                            return box.text == "Audio output back: ready to transmit.";
                          }),
            1);

  const std::filesystem::path recording = Path("recorded.raw");
  ChildProcess recorder({"parecord", "--device=radio.monitor", "--raw", "--format=s16le",
                         "--rate=11025", "--channels=1", recording.string()},
                        folder.Path(), "parecord");
  ASSERT_TRUE(server.WaitForRecordingStreams(1, 10s)) << recorder.Said();
  station.Button4Click();
  ASSERT_TRUE(station.State().TxActive);
  const auto whole = [&] {
    const std::vector<std::int16_t> got = RawSamplesOf(recording);
    const std::ptrdiff_t start = FirstSoundOf(got);
    return start >= 0 && static_cast<std::ptrdiff_t>(got.size()) - start >=
                             static_cast<std::ptrdiff_t>(expected.size()) - expectedStart;
  };
  const bool arrived =
      ServeUntil(window, whole, Ms(kBlockTime * (expected.size() / kBlockLength) + 20s));
  station.Button5Click();
  ASSERT_TRUE(arrived) << "the transmission did not reach the sink in time\n" << recorder.Said();
  recorder.Stop();
  EXPECT_TRUE(RecordedAsSent(expected, RawSamplesOf(recording)));
}

// The state of the two lines after a log of the probe's line changes: RTS and DTR, and whether
// RTS was ever raised.
struct Lines {
  bool rts = false;
  bool dtr = false;
  bool rtsRaised = false;
};
Lines LinesAfter(const std::filesystem::path& log) {
  Lines lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const bool raise = line.starts_with("raise");
    if (line.find("RTS") != std::string::npos) lines.rts = raise;
    if (line.find("DTR") != std::string::npos) lines.dtr = raise;
    lines.rtsRaised = lines.rtsRaised || (raise && line.find("RTS") != std::string::npos);
  }
  return lines;
}

// The sound server is killed (a crash, the desktop session ending), and then the station is
// asked to leave with SIGTERM: it ends within its way out's bound, with both lines low,
// whatever the sound library is doing: the server killed in the middle of a transmission, or
// killed while the station receives, with a Tx ON after it (which used to leave a thread
// inside the sound library for good, and the station with it).
// A station started while the sound server is down (a machine booted into the station before
// the operator's desktop, a server that crashed): ALSA's "default" device is not there, so
// nothing opens. Once a server runs, the station's retries find it without a restart: it
// receives, and the next Tx ON reaches the sink.
TEST_F(SoundServerTest, AStationStartedBeforeTheServerTakesItWhenItComes) {
  // Killed, as a crash leaves it: its socket stays behind, answering nobody.
  server.Kill();
  SoundDevices sound = MakeSoundDevices(SoundOptions{});
  ASSERT_EQ(sound.error, "");
  testing::FakeControls controls;
  testing::FakeSerialLines serial;
  SystemClock clock;
  MemoryWindowThread window;
  Station station(controls, StationDevices{*sound.capture, *sound.playback, serial, clock, window},
                  StationFolder());
  station.FormActivate();
  ASSERT_FALSE(station.Streams().CaptureIsOpen()) << "a server answered after all";
  ASSERT_FALSE(station.Streams().PlaybackIsOpen());

  ASSERT_EQ(server.Start(), "") << "the server again";
  const auto started = std::chrono::steady_clock::now();
  auto nextLook = started;
  const std::uint64_t before = station.Streams().CapturedBlocks();
  ASSERT_TRUE(ServeUntil(
      window,
      [&] {
        if (std::chrono::steady_clock::now() >= nextLook) {
          station.SuperviseDevices();
          nextLook += std::chrono::milliseconds(DeviceSupervisor::kTickMs);
        }
        return station.Streams().PlaybackIsOpen() && station.Streams().CapturedBlocks() > before;
      },
      30s))
      << kNoRoute << server.Log();
  std::cout << "receiving " << Ms(std::chrono::steady_clock::now() - started).count()
            << " ms after the server started\n";
  controls.InsertText(Component::Memo1, kText);
  station.Button4Click();
  EXPECT_TRUE(station.State().TxActive);
  EXPECT_TRUE(server.WaitForPlayingStreams(1, 10s)) << "the output did not reach the server";
  station.Button5Click();
}

TEST_F(SoundServerTest, KilledServerThenSigtermEndsTheStationWithTheLinesLow) {
  for (bool whileTransmitting : {true, false}) {
    SCOPED_TRACE(whileTransmitting ? "killed while transmitting" : "killed before Tx ON");
    if (!whileTransmitting) {
      ASSERT_EQ(server.Start(), "") << "a server of its own again";
    }
    const std::filesystem::path station = Path(whileTransmitting ? "during" : "before");
    std::filesystem::create_directories(station);
    std::ofstream(station / "QUAMBIX.INI") << "NOCALL COM1";
    std::filesystem::remove(station / "tx-on");
    const std::filesystem::path lines = station / "lines.log";
    ChildProcess probe({TARNWICK_EXIT_PROBE, station.string(), lines.string()}, station, "probe");
    ASSERT_TRUE(WaitToPrint(probe, "ready", 20s)) << probe.Said();
    if (!whileTransmitting) server.Kill();
    std::ofstream(station / "tx-on") << "";
    ASSERT_TRUE(WaitToPrint(probe, "transmitting", 20s)) << probe.Said();
    if (whileTransmitting) {
      ASSERT_TRUE(server.WaitForPlayingStreams(1, 10s)) << kNoRoute << probe.Said();
      ASSERT_TRUE(LinesAfter(lines).rts) << "PTT up while transmitting";
      server.Kill();
    } else {
      std::this_thread::sleep_for(1s);
    }
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(probe.Signal(SIGTERM));
    const auto ended = probe.Wait(20s);
    ASSERT_TRUE(ended) << "still running 20 s after SIGTERM\n" << probe.Said();
    std::cout << "ended " << Ms(std::chrono::steady_clock::now() - signalled).count()
              << " ms after SIGTERM\n";
    EXPECT_EQ(*ended, 128 + SIGTERM) << probe.Said();
    const Lines after = LinesAfter(lines);
    EXPECT_FALSE(after.rts) << probe.Said();
    EXPECT_FALSE(after.dtr) << probe.Said();
  }
}

}  // namespace
}  // namespace tarnwick
