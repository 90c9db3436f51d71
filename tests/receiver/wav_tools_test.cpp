// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/fake_station.h"
#include "fakes/test_helpers.h"
#include "receiver/offline_receiver.h"
#include "receiver/receiver.h"
#include "receiver/spectrum_record_bytes.h"
#include "receiver/wav_deep_hell.h"
#include "receiver/wav_hell.h"
#include "receiver/wav_record.h"
#include "test_signals.h"

namespace tarnwick {
namespace {

using testing::BlockAt;
using testing::FakeStation;
using testing::TempFolder;
using testing::WriteWav;

std::vector<SpectrumRowArray> ReadRecords(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<SpectrumRowArray> records;
  SpectrumRecordBytes bytes{};
  while (in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    DecodeSpectrumRecord(bytes, records.emplace_back());
  }
  return records;
}

using testing::FolderEntries;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keyed 1000 Hz with noise: a pattern that differs from column to column and from pixel to
// pixel, with loud samples now and then.
std::vector<std::int16_t> KeyedSignal(int blocks) {
  std::vector<std::int16_t> samples = testing::NoisyTone(std::int64_t{blocks} * kBlockLength, 5);
  for (int b = 0; b < blocks; ++b) {
    if ((b * 7) % 5 < 2) {
      std::fill_n(samples.begin() + std::int64_t{b} * kBlockLength, kBlockLength, 0);
    }
  }
  if (blocks > 3) samples[3 * kBlockLength + 10] = 32767;
  return samples;
}

class WavToolsTest : public ::testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }
  TempFolder folder;
};

TEST_F(WavToolsTest, RecordOfASteadyToneHasItsLargestRowAt127InEveryRecordAfterTheFirst) {
  ASSERT_TRUE(
      WriteWav(Path("tone.wav"), testing::ToneSamples(1000.0, 10000.0, 0, 6 * 4096 + 1000)));
  const WavRecordResult result = RecordWavFile(Path("tone.wav"), Path("tone.dat"));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.blocks, 6);
  EXPECT_EQ(result.records, 6);
  EXPECT_EQ(std::filesystem::file_size(Path("tone.dat")), 6u * 1024u);
  const auto records = ReadRecords(Path("tone.dat"));
  ASSERT_EQ(records.size(), 6u);
  for (size_t i = 1; i < records.size(); ++i) {
    const auto& r = records[i];
    EXPECT_EQ(std::max_element(r.begin(), r.end()) - r.begin(), 127) << "record " << i;
  }
}

TEST_F(WavToolsTest, RecordHoldsBitForBitTheRowsALiveStationComputesForTheSameBlocks) {
  const int blocks = 9;
  const auto samples = KeyedSignal(blocks);
  ASSERT_TRUE(WriteWav(Path("in.wav"), samples));
  const WavRecordResult result = RecordWavFile(Path("in.wav"), Path("out.dat"));
  ASSERT_TRUE(result.ok) << result.error;

  FakeStation live;
  live.Start();
  std::vector<SpectrumRowArray> liveRows;
  live.station->Receive().SetAppendRecord([&] { liveRows.push_back(live.State().SpectrumRow); });
  for (int b = 0; b < blocks; ++b) ASSERT_TRUE(live.CaptureOneBlock(BlockAt(samples, b)));

  const auto records = ReadRecords(Path("out.dat"));
  ASSERT_EQ(records.size(), liveRows.size());
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(std::memcmp(records[i].data(), liveRows[i].data(), sizeof(SpectrumRowArray)), 0)
        << "record " << i;
  }
}

TEST_F(WavToolsTest, RecordEndsAfterAFullRecordingLikeALiveOne) {
  ASSERT_TRUE(WriteWav(Path("long.wav"), std::vector<std::int16_t>(7300 * 4096)));
  const WavRecordResult result = RecordWavFile(Path("long.wav"), Path("long.dat"));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.blocks, 7300);
  EXPECT_EQ(result.records, 7294);
  EXPECT_EQ(std::filesystem::file_size(Path("long.dat")), 7469056u);
}

TEST_F(WavToolsTest, AudioShorterThanABlockIsRefusedByBothTools) {
  ASSERT_TRUE(WriteWav(Path("short.wav"), std::vector<std::int16_t>(4095, 100)));
  const WavRecordResult record = RecordWavFile(Path("short.wav"), Path("short.dat"));
  EXPECT_FALSE(record.ok);
  EXPECT_NE(record.error.find("no whole block"), std::string::npos) << record.error;
  EXPECT_FALSE(std::filesystem::exists(Path("short.dat")));

  const WavHellResult hell = RenderHellOfWav(Path("short.wav"), 10, 0);
  EXPECT_FALSE(hell.picture);
  EXPECT_NE(hell.error.find("no whole block"), std::string::npos) << hell.error;
}

// The Hell picture of a file equals the newest columns of the live display after the same
// blocks, whether the last column is finished or not.
class HellPictureOfWav : public WavToolsTest, public ::testing::WithParamInterface<int> {};

TEST_P(HellPictureOfWav, EqualsTheNewestColumnsOfTheLiveDisplay) {
  const int blocks = GetParam();
  const int sensitivity = 30;
  const int threshold = 5;
  const auto samples = KeyedSignal(blocks);
  ASSERT_TRUE(WriteWav(Path("in.wav"), samples));
  const WavHellResult render = RenderHellOfWav(Path("in.wav"), sensitivity, threshold);
  ASSERT_TRUE(render.picture) << render.error;

  FakeStation live;
  live.Start();
  live.controls.SetPosition(Component::TrackBar1, sensitivity);
  live.controls.SetPosition(Component::TrackBar3, threshold);
  live.station->TrackBar1Change();
  live.station->TrackBar3Change();
  for (int b = 0; b < blocks; ++b) ASSERT_TRUE(live.CaptureOneBlock(BlockAt(samples, b)));

  const PixelSurface& picture = *render.picture;
  const PixelSurface& page = live.station->Receive().Image2();
  EXPECT_EQ(picture.Width(), (blocks + 13) / 14);
  EXPECT_EQ(picture.Height(), 280);
  const int oldest = 520 - blocks / 14;
  int marked = 0;
  for (int x = 0; x < picture.Width(); ++x) {
    for (int y = 0; y < 280; ++y) {
      ASSERT_EQ(picture.Pixel(x, y), page.Pixel(oldest + x, y)) << x << "," << y;
      if (picture.Pixel(x, y) != kWhite) ++marked;
    }
  }
  EXPECT_GT(marked, 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HellPictureOfWav, ::testing::Values(5, 28, 30, 43));

// The picture as the tool painted it on a page as wide as the whole file, moved one pixel left
// after every column and cropped at the end: the oracle for the picture built column by column.
class HellPictureBuiltInPlace : public WavToolsTest, public ::testing::WithParamInterface<int> {};

TEST_P(HellPictureBuiltInPlace, EqualsThePictureOfAWholePageMovedLeftAfterEveryColumn) {
  const int blocks = GetParam();
  const int sensitivity = 30;
  const int threshold = 5;
  const auto samples = KeyedSignal(blocks);
  ASSERT_TRUE(WriteWav(Path("in.wav"), samples));
  const WavHellResult render = RenderHellOfWav(Path("in.wav"), sensitivity, threshold);
  ASSERT_TRUE(render.picture) << render.error;

  OfflineReceiver whole(blocks / 14 + 1, sensitivity, threshold);
  IgnoredAnalysisEvents events;
  for (int b = 0; b < blocks; ++b) whole.Analyse(BlockAt(samples, b), events);
  const PixelSurface oracle = CropHellPicture(whole.Hell(), blocks);

  const PixelSurface& picture = *render.picture;
  EXPECT_EQ(render.blocks, blocks);
  ASSERT_EQ(picture.Width(), oracle.Width());
  ASSERT_EQ(picture.Height(), oracle.Height());
  for (int x = 0; x < picture.Width(); ++x) {
    for (int y = 0; y < picture.Height(); ++y) {
      ASSERT_EQ(picture.Data()[y * picture.Width() + x], oracle.Data()[y * oracle.Width() + x])
          << "column " << x << ", row " << y << " of " << blocks << " blocks";
    }
  }
}

// Whole columns, a column short of one block, a column of one block, and a picture that moves
// past the first columns many times.
INSTANTIATE_TEST_SUITE_P(Blocks, HellPictureBuiltInPlace,
                         ::testing::Values(1, 5, 13, 14, 15, 28, 29, 43, 250));

struct BadInput {
  std::string name;
  int rate;
  int channels;
  int channel;
  std::string says;
};
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class RecordingThatCannotBeHeard : public WavToolsTest,
                                   public ::testing::WithParamInterface<BadInput> {};

TEST_P(RecordingThatCannotBeHeard, IsRefusedAndLeavesAnExistingOutputAlone) {
  const std::vector<std::int16_t> samples(8 * 4096, 10);
  ASSERT_TRUE(WriteWav(Path("in.wav"), samples, GetParam().rate, GetParam().channels));
  std::ofstream(Path("out.dat")) << "earlier recording";

  const WavRecordResult record = RecordWavFile(Path("in.wav"), Path("out.dat"), GetParam().channel);
  EXPECT_FALSE(record.ok);
  EXPECT_NE(record.error.find(GetParam().says), std::string::npos) << record.error;
  EXPECT_FALSE(RenderHellOfWav(Path("in.wav"), 10, 0, GetParam().channel).picture);
  EXPECT_FALSE(RenderDeepHellOfWav(Path("in.wav"), GetParam().channel).picture);
  EXPECT_EQ(FileText(Path("out.dat")), "earlier recording");
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"in.wav", "out.dat"}));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingThatCannotBeHeard,
    ::testing::Values(BadInput{"RateTooLow", 2000, 1, 0,
                               "at 2000 samples/s, 16-bit PCM: the station reads"},
                      BadInput{"NoSuchChannel", 11025, 2, 3, "has no channel 3"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WavToolsTest, MissingInputIsNamedInTheError) {
  const WavRecordResult record = RecordWavFile(Path("absent.wav"), Path("out.dat"));
  EXPECT_FALSE(record.ok);
  EXPECT_NE(record.error.find("absent.wav"), std::string::npos) << record.error;
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST_F(WavToolsTest, UnwritableOutputFailsWithoutLeavingAnythingBehind) {
  ASSERT_TRUE(WriteWav(Path("in.wav"), std::vector<std::int16_t>(3 * 4096)));
  std::filesystem::create_directory(Path("taken"));
  const std::filesystem::path outputs[] = {Path("no-such-folder") / "out.dat", Path("taken")};
  for (const auto& out : outputs) {
    const WavRecordResult record = RecordWavFile(Path("in.wav"), out);
    EXPECT_FALSE(record.ok) << out;
    EXPECT_NE(record.error.find("cannot write"), std::string::npos) << record.error;
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"in.wav", "taken"}));
    EXPECT_TRUE(std::filesystem::is_empty(Path("taken")));
  }
}

TEST_F(WavToolsTest, AWavCutShortIsRefusedByBothToolsAndLeavesNoOutput) {
  ASSERT_TRUE(WriteWav(Path("in.wav"), std::vector<std::int16_t>(20 * 4096, 100)));
  // A copy that broke off: the header still promises all 20 blocks.
  std::filesystem::resize_file(Path("in.wav"), 50000);
  const WavRecordResult record = RecordWavFile(Path("in.wav"), Path("out.dat"));
  EXPECT_FALSE(record.ok);
  EXPECT_NE(record.error.find("cut short"), std::string::npos) << record.error;
  const WavHellResult hell = RenderHellOfWav(Path("in.wav"), 10, 0);
  EXPECT_FALSE(hell.picture.has_value());
  EXPECT_NE(hell.error.find("cut short"), std::string::npos) << hell.error;
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"in.wav"}));
}

TEST_F(WavToolsTest, SuccessfulRecordReplacesAnEarlierFile) {
  ASSERT_TRUE(WriteWav(Path("in.wav"), std::vector<std::int16_t>(2 * 4096)));
  std::ofstream(Path("out.dat")) << "earlier recording";
  ASSERT_TRUE(RecordWavFile(Path("in.wav"), Path("out.dat")).ok);
  EXPECT_EQ(std::filesystem::file_size(Path("out.dat")), 2048u);
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"in.wav", "out.dat"}));
}

}  // namespace
}  // namespace tarnwick
