// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/portaudio/portaudio_session.h"
#include "audio/portaudio/sound_card_choice.h"
#include "audio/setup/sound_setup.h"
#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// What the process writes to its standard error meanwhile. C libraries such as ALSA and JACK
// write to file descriptor 2 directly, so that is what is caught.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = dup(2);
    file_ = std::tmpfile();
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    Stop();
    std::fclose(file_);
  }
  std::string Stop() {
    if (saved_ < 0) return text_;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    std::rewind(file_);
    char chunk[512];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
      text_.append(chunk, n);
    return text_;
  }

 private:
  int saved_ = -1;
  std::FILE* file_ = nullptr;
  std::string text_;
};

// On a machine without a sound card (CI) both opens fail, promptly and without a word on the
// terminal, so that the station's own warning is the one thing the operator sees. On a
// machine with one, the card is opened, run for a moment and closed again.
TEST(SoundCardTest, TheDefaultDevicesOpenOrFailQuietly) {
  StderrCapture terminal;
  SoundDevices devices = MakeSoundDevices(SoundOptions{});
  EXPECT_EQ(devices.error, "") << "a missing card is not an error of the options";
  ASSERT_NE(devices.capture, nullptr);
  ASSERT_NE(devices.playback, nullptr);

  std::array<AudioBlock, 2> buffers{};
  std::atomic<int> captured{0};
  CaptureDevice& capture = *devices.capture;
  const bool captureOpen = capture.Open(kSampleRate, [&](int index) {
    ++captured;
    capture.AddBuffer(index, buffers[index].data());
  });
  const bool playbackOpen = devices.playback->Open(kSampleRate, [](int) {});
  if (captureOpen) {
    capture.AddBuffer(0, buffers[0].data());
    capture.AddBuffer(1, buffers[1].data());
    capture.Start();
  }
  if (playbackOpen) {
    AudioBlock silence{};
    devices.playback->Write(0, silence.data());
    devices.playback->Restart();
  }
  if (captureOpen || playbackOpen) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (captureOpen) capture.Reset();
  devices = SoundDevices{};  // closes both and ends PortAudio

  const std::string said = terminal.Stop();
  if (!captureOpen && !playbackOpen) {
    EXPECT_EQ(said, "") << "the sound libraries talked on the terminal";
  }
}

using testing::WaitFor;

// ALSA's "null" plugin as the default device stands in for a card, so that the real callbacks,
// service threads and PortAudio streams run even where there is no card. It takes and gives
// samples as fast as it is asked, so blocks go round quickly.
class NullCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) savedHome = home;
    hadHome = std::getenv("HOME") != nullptr;
    std::ofstream(folder.Path() / ".asoundrc") << "pcm.!default { type null }\n";
    setenv("HOME", folder.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadHome) {
      setenv("HOME", savedHome.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  TempFolder folder;
  std::string savedHome;
  bool hadHome = false;
};

TEST_F(NullCardTest, BlocksGoRoundThroughTheRealCallbacks) {
  SoundDevices devices = MakeSoundDevices(SoundOptions{});
  ASSERT_EQ(devices.error, "");
  CaptureDevice& capture = *devices.capture;
  PlaybackDevice& playback = *devices.playback;
  std::array<AudioBlock, 2> buffers{};
  std::mutex mutex;
  std::vector<int> captured;
  std::vector<int> played;
  const bool captureOpen = capture.Open(kSampleRate, [&](int index) {
    {
      std::lock_guard lock(mutex);
      captured.push_back(index);
    }
    capture.AddBuffer(index, buffers[index].data());
  });
  AudioBlock tone;
  tone.fill(1000);
  const bool playbackOpen = playback.Open(kSampleRate, [&](int index) {
    {
      std::lock_guard lock(mutex);
      played.push_back(index);
    }
    playback.Write(index, tone.data());
  });
  if (!captureOpen || !playbackOpen) GTEST_SKIP() << "this ALSA has no null plugin";
  auto count = [&](const std::vector<int>& v) {
    std::lock_guard lock(mutex);
    return v.size();
  };

  capture.AddBuffer(0, buffers[0].data());
  capture.AddBuffer(1, buffers[1].data());
  capture.Start();
  playback.Write(0, tone.data());
  playback.Write(1, tone.data());
  playback.Restart();
  ASSERT_TRUE(WaitFor([&] { return count(captured) >= 4 && count(played) >= 4; }));

  capture.Reset();  // the queued buffers come back here, on this thread, before it returns
  playback.Pause();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // announcements under way end
  const std::size_t capturedAtStop = count(captured);
  const std::size_t playedAtPause = count(played);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(count(captured), capturedAtStop) << "captured after Reset";
  EXPECT_EQ(count(played), playedAtPause) << "played while paused";

  std::lock_guard lock(mutex);
  for (std::size_t k = 0; k < captured.size(); ++k) EXPECT_EQ(captured[k], static_cast<int>(k % 2));
  for (std::size_t k = 0; k < played.size(); ++k) EXPECT_EQ(played[k], static_cast<int>(k % 2));
}

TEST(SoundCardTest, TheDeviceListIsWrittenWithOrWithoutACard) {
  std::ostringstream out;
  ListSoundDevices(out);
  EXPECT_FALSE(out.str().empty());
  EXPECT_EQ(out.str().back(), '\n');
}

std::string WriteWav(const TempFolder& folder, const char* name, int channels) {
  const std::string path = (folder.Path() / name).string();
  if (channels == 1) {
    WavWriter writer;
    EXPECT_TRUE(writer.Open(path));
    AudioBlock block{};
    writer.Write(block.data(), kBlockLength);
    return path;
  }
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_close(file);
  return path;
}

TEST(SoundSetupTest, OptionsThatCannotWorkAreRefusedBeforeTheStationStarts) {
  TempFolder folder;
  const std::string good = WriteWav(folder, "good.wav", 1);
  const std::string stereo = WriteWav(folder, "stereo.wav", 2);
  const std::string out = (folder.Path() / "out.wav").string();
  const std::string unwritable = (folder.Path() / "no-such-folder" / "out.wav").string();
  struct Case {
    const char* what;
    SoundOptions options;
    std::string expected;
  };
  const Case cases[] = {
      {"missing capture file",
       {(folder.Path() / "none.wav").string(), out, 1.0, "", ""},
       "--capture-wav: cannot read"},
      {"channel the capture file lacks",
       {stereo, out, 1.0, "", "", false, false, 3},
       "--capture-wav: " + stereo + " has no channel 3"},
      {"unwritable playback file", {good, unwritable, 1.0, "", ""}, "--playback-wav: cannot write"},
      {"pace of zero", {good, out, 0.0, "", ""}, "pace"},
      {"input device of no name",
       {"", out, 1.0, "no device has this name", ""},
       "--input-device \"no device has this name\""},
      {"output device of no number", {good, "", 1.0, "", "99999"}, "--output-device \"99999\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundDevices devices = MakeSoundDevices(c.options);
    EXPECT_NE(devices.error.find(c.expected), std::string::npos) << devices.error;
    EXPECT_EQ(devices.error.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(devices.capture, nullptr);
    EXPECT_NE(devices.playback, nullptr);
  }
}

TEST(SoundSetupTest, WavFilesTakeThePlaceOfTheCard) {
  TempFolder folder;
  SoundOptions options;
  options.captureWav = WriteWav(folder, "in.wav", 1);
  options.playbackWav = (folder.Path() / "out.wav").string();
  options.pace = 8;
  SoundDevices devices = MakeSoundDevices(options);
  EXPECT_EQ(devices.error, "");
  EXPECT_TRUE(devices.capture->Open(kSampleRate, [](int) {}));
  EXPECT_TRUE(devices.playback->Open(kSampleRate, [](int) {}));
}

// Raw samples from a FIFO in the card's place: the stream is the capture device, refused at
// once when it cannot be used.
TEST(SoundSetupTest, ARawStreamTakesThePlaceOfTheCardsInput) {
  TempFolder folder;
  const std::string fifo = (folder.Path() / "radio.raw").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SoundOptions options;
  options.captureRaw = fifo;
  options.captureRate = 48000;
  options.playbackWav = (folder.Path() / "out.wav").string();
  SoundDevices devices = MakeSoundDevices(options);
  EXPECT_EQ(devices.error, "");
  EXPECT_TRUE(devices.capture->WaitsForTheStation());
  EXPECT_EQ(devices.session, nullptr) << "no sound card is used";
  options.paceGiven = true;
  options.pace = 8;
  EXPECT_EQ(MakeSoundDevices(options).error, "--capture-raw: --pace has no part in " + fifo +
                                                 ": a stream is paced by whoever writes it");
  options.captureRaw = (folder.Path() / "none.raw").string();
  EXPECT_EQ(MakeSoundDevices(options).error.rfind("--capture-raw: cannot read ", 0), 0u);
}

// The operator's word for a card, against the names of the devices (empty for those without
// channels the way asked): the first name holding it, ignoring case; a card's name with ALSA's
// number also names that card under another number, unless two cards have the name.
TEST(SoundCardChoiceTest, AWordNamesItsDeviceAndACardPluggedInAgain) {
  const std::vector<std::string> names = {"HDA Intel PCH: ALC892 Analog (hw:0,0)", "",
                                          "USB Audio CODEC: USB Audio (hw:2,0)", "pulse",
                                          "default"};
  const std::vector<std::string> twoAlike = {"USB Audio CODEC: USB Audio (hw:1,0)",
                                             "USB Audio CODEC: USB Audio (hw:3,0)"};
  const struct {
    const char* word;
    const std::vector<std::string>& names;
    int device;
  } cases[] = {
      {"pulse", names, 3},
      {"PULSE", names, 3},
      {"usb audio", names, 2},
      {"USB Audio CODEC: USB Audio (hw:2,0)", names, 2},
      {"USB Audio CODEC: USB Audio (hw:1,0)", names, 2},  // plugged in again as card 2
      {"Other Card: USB Audio (hw:1,0)", names, -1},
      {"ALC892 Analog (hw:5,0)", names, 0},
      {"(hw:1,0)", names, -1},
      {"", names, -1},
      {"USB Audio CODEC: USB Audio (hw:3,0)", twoAlike, 1},
      {"USB Audio CODEC: USB Audio (hw:2,0)", twoAlike, -1},  // which radio's would it be?
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(FindNamedDevice(c.names, c.word), c.device);
  }
}

// ALSA lists its own ways to a card beside the cards, under names that tell an operator little:
// each says what it is; a card's own device says so, and a name ALSA does not give, nothing.
TEST(SoundDeviceDescriptionTest, AlsasOwnDevicesAndTheCardsSayWhatTheyAre) {
  const struct {
    const char* name;
    const char* said;  // a part of what is said, or "" for nothing
  } cases[] = {
      {"default", "default"},
      {"pulse", "PulseAudio"},
      {"pipewire", "PipeWire"},
      {"sysdefault", "past any sound server"},
      {"dmix", "shared"},
      {"surround51", "surround"},
      {"HDA Intel PCH: ALC892 Analog (hw:0,0)", "the sound card itself"},
      {"USB Audio CODEC: USB Audio (hw:2,0)", "the sound card itself"},
      {"My Loopback", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = SoundDeviceDescription(c.name);
    if (*c.said == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
  // "Default", "pulse" and "default" were three entries of the same look: now each its own.
  EXPECT_NE(SoundDeviceDescription("pulse"), SoundDeviceDescription("default"));
}

// What tells PortAudio to look at the devices again: a card's ALSA device coming or going, or a
// sound server's socket made anew (a server started, or restarted after a crash that left the
// old socket behind).
TEST(SoundDevicesLookTest, ChangesWhenACardOrASoundServerComesOrGoes) {
  TempFolder folder;
  const std::filesystem::path snd = folder.Path() / "snd";
  const std::filesystem::path socket = folder.Path() / "native";
  std::filesystem::create_directories(snd);
  std::ofstream(snd / "controlC0");
  std::ofstream(snd / "pcmC0D0p");
  const auto look = [&] { return LookAtSoundDevices(snd.string(), {socket.string()}); };
  const std::string machine = look();
  EXPECT_EQ(look(), machine);
  std::ofstream(snd / "pcmC1D0c");
  EXPECT_NE(look(), machine) << "a card plugged in";
  std::filesystem::remove(snd / "pcmC1D0c");
  EXPECT_EQ(look(), machine) << "and out again";

  std::ofstream{socket};
  const std::string serverUp = look();
  EXPECT_NE(serverUp, machine) << "a sound server started";
  std::ofstream(folder.Path() / "new");
  std::filesystem::rename(folder.Path() / "new", socket);
  EXPECT_NE(look(), serverUp) << "a server started in place of one that left its socket";
  EXPECT_EQ(LookAtSoundDevices((folder.Path() / "none").string(), {}), "");
}

TEST(SoundDevicesLookTest, TheSoundServersSocketsAreWhereTheirClientsLook) {
  const std::vector<std::pair<const char*, const char*>> saved = {
      {"PULSE_SERVER", std::getenv("PULSE_SERVER")},
      {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")}};
  std::vector<std::pair<std::string, std::optional<std::string>>> restore;
  for (const auto& [name, value] : saved) {
    restore.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("PULSE_SERVER", "unix:/run/a/native tcp:radio.local /tmp/b", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(SoundServerSockets(),
            (std::vector<std::string>{"/run/a/native", "/tmp/b", "/run/user/1000/pulse/native",
                                      "/run/user/1000/pipewire-0"}));
  unsetenv("PULSE_SERVER");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SoundServerSockets(), std::vector<std::string>{});
  for (const auto& [name, value] : restore) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

// PortAudio is started again only when the machine's devices have changed, and never under an
// open stream or while another thread uses its list of devices.
TEST(PortAudioSessionTest, LooksAgainWhenTheDevicesChangeAndNothingUsesThem) {
  std::string machine = "card 0";
  PortAudioSession session([&machine] { return machine; });
  ASSERT_TRUE(session.IsOpen()) << session.Error();
  EXPECT_FALSE(session.LookAgain()) << "nothing has changed";
  machine = "card 0, card 1";
  session.StreamOpened();
  EXPECT_FALSE(session.LookAgain()) << "a stream is open";
  session.StreamClosed();
  {
    const auto held = session.HoldList(std::chrono::milliseconds(100));
    ASSERT_TRUE(held.owns_lock());
    EXPECT_FALSE(session.LookAgain()) << "the list is in use";
  }
  EXPECT_TRUE(session.LookAgain());
  EXPECT_TRUE(session.IsOpen()) << session.Error();
  EXPECT_FALSE(session.LookAgain()) << "looked at these already";
  EXPECT_TRUE(session.HoldList(std::chrono::milliseconds(100)).owns_lock())
      << "the list is free again";
}

}  // namespace
}  // namespace tarnwick
