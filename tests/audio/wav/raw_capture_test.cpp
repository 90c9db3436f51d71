// SPDX-License-Identifier: GPL-3.0-or-later
// Raw samples from a pipe, a FIFO or a file in the place of the receiver's audio.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "audio/wav/raw_capture_device.h"
#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "receiver/test_signals.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::WaitFor;
using testing::WriteAll;

// Sample n of the test's input: every sample differs from its neighbours, both bytes matter.
std::int16_t SampleAt(std::int64_t n) {
  return static_cast<std::int16_t>((n * 7919) % 65536 - 32768);
}

std::vector<unsigned char> BytesOf(std::int64_t first, std::int64_t count) {
  std::vector<unsigned char> bytes;
  for (std::int64_t n = first; n < first + count; ++n) {
    const auto v = static_cast<std::uint16_t>(SampleAt(n));
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }
  return bytes;
}

// The capture device as the streams use it, on a FIFO the test writes into.
class RawCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); }
  void TearDown() override {
    if (writer >= 0) ::close(writer);
  }

  // The device prepared on the FIFO and the writer's end opened (which a FIFO gives once a
  // reader has it open).
  void OpenWriter(RawCaptureDevice& device) {
    ASSERT_TRUE(device.Prepare()) << device.Error();
    writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
  }
  void OpenAndStart(RawCaptureDevice& device, bool start = true) {
    device.SetEndNotice([this](std::int64_t blocks, const std::string& why) {
      std::lock_guard lock(mutex);
      endBlocks = blocks;
      endWhy = why;
    });
    device.SetPauseNotice([this](bool paused, double seconds) {
      std::lock_guard lock(mutex);
      pauses.push_back({paused, seconds});
    });
    ASSERT_TRUE(device.Open(kSampleRate, [this, &device](int index) {
      {
        std::lock_guard lock(mutex);
        finished.push_back(index);
        heard.insert(heard.end(), buffers[index].begin(), buffers[index].end());
      }
      device.AddBuffer(index, buffers[index].data());
    })) << device.Error();
    device.AddBuffer(0, buffers[0].data());
    device.AddBuffer(1, buffers[1].data());
    if (start) device.Start();
  }
  std::size_t Blocks() {
    std::lock_guard lock(mutex);
    return finished.size();
  }
  void CloseWriter() {
    ::close(writer);
    writer = -1;
  }

  TempFolder folder;
  const std::string fifo = (folder.Path() / "radio.raw").string();
  int writer = -1;
  std::array<AudioBlock, 2> buffers{};
  std::mutex mutex;
  std::vector<int> finished;
  std::vector<std::int16_t> heard;
  std::int64_t endBlocks = -1;
  std::string endWhy;
  struct Pause {
    bool paused;
    double seconds;
  };
  std::vector<Pause> pauses;
};

// A writer's bytes come in any pieces, a sample's two bytes in two writes: the station hears
// every sample as written, in whole blocks, and says the end when the writer closes its end.
TEST_F(RawCaptureTest, HearsEverySampleInWholeBlocksAndSaysTheEnd) {
  RawCaptureDevice device(fifo, kSampleRate, 1.0, false);
  OpenWriter(device);
  OpenAndStart(device);
  const std::vector<unsigned char> bytes = BytesOf(0, 5 * kBlockLength + 1000);
  std::size_t at = 0;
  for (std::size_t piece : {1u, 3u, 4096u, 8191u, 2u, 77777u}) {
    const std::size_t size = std::min(piece, bytes.size() - at);
    ASSERT_TRUE(WriteAll(writer, bytes.data() + at, size));
    at += size;
  }
  ASSERT_TRUE(WriteAll(writer, bytes.data() + at, bytes.size() - at));
  CloseWriter();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(heard.size(), 5u * kBlockLength) << "the last part-block is dropped";
  for (std::size_t n = 0; n < heard.size(); ++n) ASSERT_EQ(heard[n], SampleAt(n)) << n;
  EXPECT_EQ(finished, (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_EQ(endBlocks, 5);
  EXPECT_EQ(endWhy, "its writer closed it");
  EXPECT_TRUE(pauses.empty());
}

// A writer that stops for longer than kPauseBlocks block times: the picture waits, the pause is
// said once when it has lasted that long and once more when the samples come again, and not a
// block is lost or made up.
TEST_F(RawCaptureTest, AWriterThatPausesIsSaidOnceAndNothingIsLost) {
  RawCaptureDevice device(fifo, kSampleRate, 1.0, false);
  OpenWriter(device);
  OpenAndStart(device);
  const std::vector<unsigned char> first = BytesOf(0, 2 * kBlockLength);
  ASSERT_TRUE(WriteAll(writer, first.data(), first.size()));
  ASSERT_TRUE(WaitFor([&] { return Blocks() == 2; }));
  std::this_thread::sleep_for(2200ms);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(pauses.size(), 1u) << "said once, while it lasts";
    EXPECT_TRUE(pauses[0].paused);
    EXPECT_NEAR(pauses[0].seconds, 1.486, 0.1);
  }
  const std::vector<unsigned char> second = BytesOf(2 * kBlockLength, 2 * kBlockLength);
  ASSERT_TRUE(WriteAll(writer, second.data(), second.size()));
  CloseWriter();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_FALSE(pauses[1].paused);
  EXPECT_GT(pauses[1].seconds, 2.1);
  EXPECT_LT(pauses[1].seconds, 3.5);
  ASSERT_EQ(heard.size(), 4u * kBlockLength);
  for (std::size_t n = 0; n < heard.size(); ++n) ASSERT_EQ(heard[n], SampleAt(n)) << n;
}

// While the station takes no blocks (transmitting, the recording view), the device reads no
// more than a block ahead: the rest waits in the pipe, for the writer to wait on, and nothing
// is dropped. A writer at rest meanwhile is no pause of the picture.
TEST_F(RawCaptureTest, WhileTheStationTakesNoBlocksTheSamplesWaitInThePipe) {
  RawCaptureDevice device(fifo, kSampleRate, 1.0, false);
  OpenWriter(device);
  OpenAndStart(device, false);
  constexpr int kBlocks = 20;  // 160 KiB: more than a pipe holds unless the device asked for more
  const std::vector<unsigned char> bytes = BytesOf(0, kBlocks * kBlockLength);
  // From a thread of its own: were the pipe no larger than its 64 KiB, the writer would wait.
  std::thread write([&] { WriteAll(writer, bytes.data(), bytes.size()); });
  std::this_thread::sleep_for(1800ms);
  int waiting = 0;
  ASSERT_EQ(::ioctl(writer, FIONREAD, &waiting), 0);
  EXPECT_GE(waiting, (kBlocks - 2) * kBlockLength * 2) << "read ahead: " << bytes.size() - waiting;
  EXPECT_EQ(Blocks(), 0u);
  device.Start();
  write.join();
  CloseWriter();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(heard.size(), std::size_t{kBlocks} * kBlockLength);
  for (std::size_t n = 0; n < heard.size(); ++n) ASSERT_EQ(heard[n], SampleAt(n)) << n;
  EXPECT_TRUE(pauses.empty());
}

// Reset in the middle of a stream: both buffers come back at once, and Start goes on where the
// stream stopped.
TEST_F(RawCaptureTest, ResetHandsBothBuffersBackAndStartGoesOn) {
  RawCaptureDevice device(fifo, kSampleRate, 1.0, false);
  OpenWriter(device);
  OpenAndStart(device);
  const std::vector<unsigned char> bytes = BytesOf(0, 12 * kBlockLength);
  std::thread write([&] { WriteAll(writer, bytes.data(), bytes.size()); });
  ASSERT_TRUE(WaitFor([&] { return Blocks() >= 2; }));
  device.Reset();
  std::vector<std::int16_t> kept;
  {
    std::lock_guard lock(mutex);
    ASSERT_GE(finished.size(), 4u);
    // The reset's two notifications hand back what the buffers held: no new block.
    kept.assign(heard.begin(), heard.end() - 2 * kBlockLength);
    heard = kept;
  }
  device.Start();
  write.join();
  CloseWriter();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(heard.size(), 12u * kBlockLength);
  for (std::size_t n = 0; n < heard.size(); ++n) ASSERT_EQ(heard[n], SampleAt(n)) << n;
}

// Closing while the writer has gone quiet ends the device's wait at once.
TEST_F(RawCaptureTest, CloseEndsAWaitForAQuietWriter) {
  RawCaptureDevice device(fifo, kSampleRate, 1.0, false);
  OpenWriter(device);
  OpenAndStart(device);
  std::this_thread::sleep_for(50ms);
  const auto before = std::chrono::steady_clock::now();
  device.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

// A raw file at another rate: paced as a recording is, and converted exactly as a WAV file of
// the same samples and rate is.
TEST(RawCaptureFileTest, ARawFileAtAnotherRateIsHeardAsTheSameRecording) {
  TempFolder folder;
  constexpr int kRate = 48000;
  std::vector<std::int16_t> samples(3 * kRate);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<std::int16_t>(
        std::lround(12000 * std::sin(2 * std::numbers::pi * 1000.0 * n / kRate)));
  }
  const auto raw = folder.Path() / "tone.raw";
  {
    std::ofstream out(raw, std::ios::binary);
    for (std::int16_t s : samples) {
      const auto v = static_cast<std::uint16_t>(s);
      out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
    }
  }
  const auto wav = folder.Path() / "tone.wav";
  ASSERT_TRUE(testing::WriteWav(wav, samples, kRate));
  WavReader reader;
  ASSERT_TRUE(reader.Open(wav.string())) << reader.Error();
  std::vector<std::int16_t> expected(static_cast<std::size_t>(reader.FrameCount()));
  expected.resize(static_cast<std::size_t>(reader.Read(expected.data(), reader.FrameCount())));
  expected.resize(expected.size() / kBlockLength * kBlockLength);

  RawCaptureDevice device(raw.string(), kRate, 1000.0, true);
  ASSERT_TRUE(device.Prepare()) << device.Error();
  std::array<AudioBlock, 2> buffers{};
  std::mutex mutex;
  std::vector<std::int16_t> heard;
  ASSERT_TRUE(device.Open(kSampleRate, [&](int index) {
    {
      std::lock_guard lock(mutex);
      heard.insert(heard.end(), buffers[index].begin(), buffers[index].end());
    }
    device.AddBuffer(index, buffers[index].data());
  }));
  device.AddBuffer(0, buffers[0].data());
  device.AddBuffer(1, buffers[1].data());
  device.Start();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  device.Close();
  EXPECT_EQ(heard, expected);
}

TEST(RawCaptureRefusalTest, WhatCannotBeHeardIsRefusedBeforeTheStationStarts) {
  TempFolder folder;
  const std::string fifo = (folder.Path() / "radio.raw").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = (folder.Path() / "band.raw").string();
  std::ofstream(file) << "ab";
  struct Case {
    const char* what;
    std::string name;
    int rate;
    double pace;
    bool paceGiven;
    std::string says;
  };
  const Case cases[] = {
      {"missing", (folder.Path() / "none.raw").string(), 11025, 1.0, false,
       "cannot read " + (folder.Path() / "none.raw").string() + ": No such file or directory"},
      {"folder", folder.Path().string(), 11025, 1.0, false, "it is a folder"},
      {"rate too low", fifo, 2000, 1.0, false,
       "--capture-rate 2000: the station takes 2100 to 768000 samples/s"},
      {"pace of a FIFO", fifo, 11025, 8.0, true,
       "--pace has no part in " + fifo + ": a stream is paced by whoever writes it"},
      {"pace out of bounds", file, 11025, 0.0, true, "pace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawCaptureDevice device(c.name, c.rate, c.pace, c.paceGiven);
    EXPECT_FALSE(device.Prepare());
    EXPECT_NE(device.Error().find(c.says), std::string::npos) << device.Error();
  }
}

}  // namespace
}  // namespace tarnwick
