#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "audio/sound_setup.h"
#include "audio/wav_file.h"
#include "core/station_state.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"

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
      {"stereo capture file", {stereo, out, 1.0, "", ""}, "--capture-wav: " + stereo},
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

}  // namespace
}  // namespace tarnwick
