// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/wav/wav_capture_device.h"
#include "audio/wav/wav_file.h"
#include "audio/wav/wav_playback_device.h"
#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Fast enough that a test's few blocks take milliseconds.
constexpr double kFastPace = 1000.0;

using testing::BlockOf;

// A WAV file of the station's format: block k holds the value k + 1 throughout, followed by
// `extra` samples of 99.
std::string WriteBlocks(const TempFolder& folder, int blocks, int extra) {
  const std::string path = (folder.Path() / "in.wav").string();
  WavWriter writer;
  EXPECT_TRUE(writer.Open(path));
  for (int k = 0; k < blocks; ++k)
    writer.Write(BlockOf(static_cast<std::int16_t>(k + 1)).data(), kBlockLength);
  std::vector<std::int16_t> tail(static_cast<std::size_t>(extra), 99);
  if (extra > 0) writer.Write(tail.data(), extra);
  EXPECT_TRUE(writer.Close());
  return path;
}

using testing::WaitFor;

// The values of the blocks in a WAV file, one per block; -1 for a block of mixed samples.
std::vector<int> BlockValues(const std::string& path) {
  WavReader reader;
  EXPECT_TRUE(reader.Open(path)) << reader.Error();
  std::vector<int> values;
  AudioBlock block;
  while (reader.Read(block.data(), kBlockLength) == kBlockLength) {
    const bool uniform =
        std::all_of(block.begin(), block.end(), [&](std::int16_t s) { return s == block[0]; });
    values.push_back(uniform ? block[0] : -1);
  }
  return values;
}

// The length that the header of a WAV file gives its samples, as any reader (not only
// libsndfile, which copes with a stale header) takes it from the RIFF "data" chunk; -1 when
// there is none.
long DataChunkBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12)) return -1;
  for (;;) {
    char id[4];
    unsigned char size[4];
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(size), 4)) return -1;
    const long bytes = size[0] | size[1] << 8 | size[2] << 16 | static_cast<long>(size[3]) << 24;
    if (std::string(id, 4) == "data") return bytes;
    in.seekg(bytes + (bytes & 1), std::ios::cur);
  }
}

// The capture device as the streams use it: each finished buffer is recorded (its index and
// its value) and queued again at once.
class WavCaptureTest : public ::testing::Test {
 protected:
  void OpenAndStart(WavCaptureDevice& device) {
    ASSERT_TRUE(device.Open(kSampleRate, [this, &device](int index) {
      {
        std::lock_guard lock(mutex);
        const bool uniform = std::all_of(buffers[index].begin(), buffers[index].end(),
                                         [&](std::int16_t s) { return s == buffers[index][0]; });
        finished.push_back(index);
        values.push_back(uniform ? buffers[index][0] : -1);
        heard.push_back(buffers[index]);
      }
      device.AddBuffer(index, buffers[index].data());
    })) << device.Error();
    device.AddBuffer(0, buffers[0].data());
    device.AddBuffer(1, buffers[1].data());
    device.Start();
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return finished.size();
  }

  TempFolder folder;
  std::array<AudioBlock, 2> buffers{};
  std::mutex mutex;
  std::vector<int> finished;
  std::vector<int> values;
  std::vector<AudioBlock> heard;
};

TEST_F(WavCaptureTest, DeliversEveryWholeBlockInOrderAndStopsAtTheEnd) {
  WavCaptureDevice device(WriteBlocks(folder, 5, 100), kFastPace);
  ASSERT_TRUE(device.Prepare()) << device.Error();
  OpenAndStart(device);
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5})) << "the last part-block is dropped";
  EXPECT_EQ(finished, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(WavCaptureTest, ResetHandsBothBuffersBackAndStartGoesOnWhereTheFileStopped) {
  WavCaptureDevice device(WriteBlocks(folder, 12, 0), 100.0);
  OpenAndStart(device);
  ASSERT_TRUE(WaitFor([&] { return Count() >= 2; }));
  device.Reset();
  std::vector<int> delivered;
  std::vector<int> handedBack;
  {
    std::lock_guard lock(mutex);
    // The last two notifications are the reset's: the buffers in queue order, the one to be
    // filled next first. Their content is what they held.
    ASSERT_GE(finished.size(), 4u);
    const std::size_t blocks = finished.size() - 2;
    handedBack.assign(finished.end() - 2, finished.end());
    EXPECT_EQ(handedBack,
              (std::vector<int>{static_cast<int>(blocks % 2), static_cast<int>((blocks + 1) % 2)}));
    delivered.assign(values.begin(), values.begin() + static_cast<long>(blocks));
    finished.clear();
    values.clear();
  }
  device.Start();
  ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
  std::lock_guard lock(mutex);
  delivered.insert(delivered.end(), values.begin(), values.end());
  EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))
      << "no block of the file is skipped or repeated across the stop";
}

// A recording of another format, rate and channel count, written with libsndfile directly:
// a tone that the conversion keeps, mixed or not.
std::string WriteOtherFormat(const TempFolder& folder, int format, int channels, int rate) {
  const std::string path = (folder.Path() / "other").string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames;
  for (int n = 0; n < 3 * rate; ++n) {
    for (int c = 0; c < channels; ++c) frames.push_back(0.3f * std::sin(0.5f * n + c));
  }
  sf_writef_float(file, frames.data(), 3 * rate);
  sf_close(file);
  return path;
}

// The station hears a recording as the command-line tool reads it: every whole block the
// reader gives, in order, whatever the file's format, rate or channels.
TEST_F(WavCaptureTest, ARecordingOfAnyFormatIsHeardAsTheReaderReadsIt) {
  struct Case {
    const char* what;
    int format;
    int channels;
    int rate;
    int channel;
  };
  const Case cases[] = {
      {"stereo, mixed", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 11025, 0},
      {"stereo, its right", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 11025, 2},
      {"float at 48000 samples/s", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 0},
      {"FLAC at 8000 samples/s", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteOtherFormat(folder, c.format, c.channels, c.rate);
    WavReader reader;
    ASSERT_TRUE(reader.Open(path, c.channel)) << reader.Error();
    std::vector<AudioBlock> expected;
    for (AudioBlock block; reader.Read(block.data(), kBlockLength) == kBlockLength;) {
      expected.push_back(block);
    }
    ASSERT_EQ(expected.size(), 8u) << "three seconds";
    WavCaptureDevice device(path, kFastPace, c.channel);
    ASSERT_TRUE(device.Prepare()) << device.Error();
    heard.clear();
    OpenAndStart(device);
    ASSERT_TRUE(WaitFor([&] { return device.AtEnd(); }));
    device.Close();
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard, expected);
  }
}

TEST(WavCaptureRefusalTest, ARecordingThatCannotBeHeardIsRefusedWithTheReason) {
  TempFolder folder;
  const std::string slow = WriteOtherFormat(folder, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2000);
  WavCaptureDevice device(slow, 1.0);
  EXPECT_FALSE(device.Prepare());
  EXPECT_EQ(device.Error().find(slow + " holds 1 channel(s) at 2000 samples/s"), 0u)
      << device.Error();
  EXPECT_FALSE(device.Open(kSampleRate, [](int) {}));
  WavCaptureDevice third(WriteOtherFormat(folder, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 11025), 1.0,
                         3);
  EXPECT_FALSE(third.Prepare());
  EXPECT_NE(third.Error().find("has no channel 3"), std::string::npos) << third.Error();
}

TEST(WavCaptureRefusalTest, AMissingFileIsRefused) {
  TempFolder folder;
  const std::string path = (folder.Path() / "absent.wav").string();
  WavCaptureDevice device(path, 1.0);
  EXPECT_FALSE(device.Prepare());
  EXPECT_NE(device.Error().find("cannot read " + path), std::string::npos) << device.Error();
}

// A FIFO (or a device) is refused at once: opened, it would wait for a writer that may never
// come, and a recording is read twice, which a stream cannot give.
TEST(WavCaptureRefusalTest, APipeIsRefusedWithoutWaitingForAWriter) {
  TempFolder folder;
  const std::string path = (folder.Path() / "pipe.wav").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  for (const std::string& file : {path, std::string("/dev/null")}) {
    WavCaptureDevice device(file, 1.0);
    EXPECT_FALSE(device.Prepare());
    EXPECT_EQ(device.Error(), "cannot read " + file + ": it is not a regular file");
  }
}

TEST(WavPaceTest, APaceOutOfBoundsIsRefusedByBothDevices) {
  TempFolder folder;
  const std::string in = WriteBlocks(folder, 1, 0);
  const std::string out = (folder.Path() / "out.wav").string();
  for (double pace :
       {0.0, -8.0, 1e-9, 1e7, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(pace);
    WavCaptureDevice capture(in, pace);
    EXPECT_FALSE(capture.Prepare());
    EXPECT_NE(capture.Error().find("pace"), std::string::npos) << capture.Error();
    WavPlaybackDevice playback(out, pace);
    EXPECT_FALSE(playback.Prepare());
    EXPECT_NE(playback.Error().find("pace"), std::string::npos) << playback.Error();
  }
}

TEST(WavPaceTest, BothDevicesRunOnlyAtTheStationsRate) {
  TempFolder folder;
  WavCaptureDevice capture(WriteBlocks(folder, 1, 0), 1.0);
  EXPECT_FALSE(capture.Open(8000, [](int) {}));
  WavPlaybackDevice playback((folder.Path() / "out.wav").string(), 1.0);
  EXPECT_FALSE(playback.Open(22050, [](int) {}));
}

// The playback device as the streams use it while transmitting: each played buffer is refilled
// with the next block number until `refills` blocks have been written.
class WavPlaybackTest : public ::testing::Test {
 protected:
  void Open(WavPlaybackDevice& device, int refills) {
    ASSERT_TRUE(device.Open(kSampleRate, [this, &device, refills](int index) {
      std::lock_guard lock(mutex);
      announced.push_back(index);
      if (next <= refills) device.Write(index, BlockOf(static_cast<std::int16_t>(next++)).data());
    })) << device.Error();
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return announced.size();
  }

  TempFolder folder;
  std::string path = (folder.Path() / "out.wav").string();
  std::mutex mutex;
  std::vector<int> announced;
  int next = 3;
};

TEST_F(WavPlaybackTest, WritesExactlyThePlayedBlocksAndTheFileIsWholeMeanwhile) {
  {
    WavPlaybackDevice device(path, kFastPace);
    ASSERT_TRUE(device.Prepare()) << device.Error();
    Open(device, 5);
    device.Write(0, BlockOf(1).data());
    device.Write(1, BlockOf(2).data());
    device.Restart();
    ASSERT_TRUE(WaitFor([&] { return Count() == 5; }));
    // Still running: the header already counts every block written.
    EXPECT_EQ(DataChunkBytes(path), 5 * kBlockLength * 2);
    EXPECT_EQ(BlockValues(path), (std::vector<int>{1, 2, 3, 4, 5}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 0, 1, 0}));
  }
  EXPECT_EQ(DataChunkBytes(path), 5 * kBlockLength * 2);
  EXPECT_EQ(BlockValues(path), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(WavPlaybackTest, NothingIsWrittenWhilePausedAndARewrittenBufferIsNotQueuedTwice) {
  WavPlaybackDevice device(path, kFastPace);
  Open(device, 0);                     // no refills
  device.Write(0, BlockOf(7).data());  // opened paused
  // Some fifty block times at this pace: a device that plays while paused would have written.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the file is made by the first block played";

  device.Write(0, BlockOf(8).data());  // still queued: replaced
  device.Restart();
  ASSERT_TRUE(WaitFor([&] { return Count() == 1; }));
  device.Pause();
  device.Write(1, BlockOf(9).data());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(BlockValues(path), (std::vector<int>{8}));
  device.Restart();
  ASSERT_TRUE(WaitFor([&] { return Count() == 2; }));
  device.Close();
  EXPECT_EQ(BlockValues(path), (std::vector<int>{8, 9}));
}

// Lets this process write files only up to `bytes`, as a disk about to fill would; the old
// limit comes back when it goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(WavPlaybackTest, AudioLostToAFullDiskIsReportedAfterClose) {
  WavPlaybackDevice device(path, kFastPace);
  ASSERT_TRUE(device.Prepare()) << device.Error();
  Open(device, 0);
  {
    FileSizeLimit full(4096);  // room for the header, not for a block
    device.Write(0, BlockOf(1).data());
    device.Restart();
    ASSERT_TRUE(WaitFor([&] { return Count() == 1; }));
    device.Close();
  }
  EXPECT_NE(device.LostAudio().find("could not all be written to " + path), std::string::npos)
      << device.LostAudio();
}

// The disk fills in the middle of a transmission: the device fails at once and says why, the
// file keeps what was written before as a WAV every reader takes (its header counts what it
// holds), nothing more is written to it, and it is not made again by a new opening.
TEST_F(WavPlaybackTest, AFullDiskIsAFailureToldAtOnceAndTheFileStaysWhole) {
  WavPlaybackDevice device(path, kFastPace);
  ASSERT_TRUE(device.Prepare()) << device.Error();
  std::atomic<int> told{0};
  device.SetFailureNotice([&] { ++told; });
  Open(device, 100);
  {
    // The header and two and a half blocks.
    FileSizeLimit full(44 + 5 * kBlockLength);
    device.Write(0, BlockOf(1).data());
    device.Write(1, BlockOf(2).data());
    device.Restart();
    ASSERT_TRUE(WaitFor([&] { return told.load() == 1; }));
    // The limit answers as a full disk does, with its own reason (File too large).
    EXPECT_NE(device.Failure().find("(cannot write the samples: "), std::string::npos)
        << device.Failure();
    const std::size_t announcedAtFailure = Count();
    ASSERT_TRUE(WaitFor([&] { return Count() >= announcedAtFailure + 3; }));
    EXPECT_EQ(told.load(), 1) << "said once";
  }
  const auto bytes = std::filesystem::file_size(path);
  EXPECT_EQ(DataChunkBytes(path), static_cast<long>(bytes) - 44)
      << "the header counts what the file holds, while the station still runs";
  device.Close();
  EXPECT_EQ(std::filesystem::file_size(path), bytes) << "nothing written after the failure";
  EXPECT_EQ(BlockValues(path), (std::vector<int>{1, 2})) << "the whole blocks before it";
  WavReader reader;
  EXPECT_TRUE(reader.Open(path)) << reader.Error();
  EXPECT_FALSE(device.Open(kSampleRate, [](int) {})) << "not made again in this run";
}

TEST_F(WavPlaybackTest, AWholeFileReportsNothingLost) {
  WavPlaybackDevice device(path, kFastPace);
  ASSERT_TRUE(device.Prepare()) << device.Error();
  Open(device, 0);
  device.Write(0, BlockOf(1).data());
  device.Restart();
  ASSERT_TRUE(WaitFor([&] { return Count() == 1; }));
  device.Close();
  EXPECT_EQ(device.LostAudio(), "");
}

TEST(WavPlaybackRefusalTest, AFileThatCannotBeWrittenIsRefused) {
  TempFolder folder;
  const std::string path = (folder.Path() / "no-such-folder" / "out.wav").string();
  WavPlaybackDevice device(path, 1.0);
  EXPECT_FALSE(device.Prepare());
  EXPECT_NE(device.Error().find("cannot write " + path), std::string::npos) << device.Error();
  EXPECT_FALSE(device.Open(kSampleRate, [](int) {}));
}

}  // namespace
}  // namespace tarnwick
