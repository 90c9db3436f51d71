// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/transmission_render.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using testing::FakeStation;
using testing::TempFolder;

std::vector<std::int16_t> Render(std::string_view text, int speed, const std::string& folder) {
  std::vector<std::int16_t> samples;
  const bool ok = RenderTransmission(text, speed, folder, [&](const AudioBlock& block) {
    samples.insert(samples.end(), block.begin(), block.end());
    return true;
  });
  EXPECT_TRUE(ok) << text;
  return samples;
}

int Blocks(const std::vector<std::int16_t>& samples) {
  return static_cast<int>(samples.size() / kBlockLength);
}

class TransmissionRenderTest : public ::testing::Test {
 protected:
  std::vector<std::int16_t> Render(std::string_view text, int speed = 1) {
    return tarnwick::Render(text, speed, folder.Path().string());
  }
  TempFolder folder;
};

TEST_F(TransmissionRenderTest, EverySampleIsTheOneTheLiveStationPlays) {
  const std::vector<std::int16_t> rendered = Render("TEST DE G4ABC", 2);

  FakeStation live("G4ABC COM1");
  live.Start();
  live.controls.SelectItem(Component::RadioGroup1, 1);
  live.station->RadioGroup1Click();
  live.controls.InsertText(Component::Memo1, "TEST DE G4ABC");
  live.station->Button4Click();
  for (int i = 0; i < Blocks(rendered); ++i) ASSERT_TRUE(live.PlayOneBlock());
  EXPECT_EQ(live.controls.TextLength(Component::Memo1), 0);
  EXPECT_EQ(live.State().QueueCount, 0);
  EXPECT_TRUE(live.playback.Played() == rendered);
}

TEST_F(TransmissionRenderTest, SilenceLeadsThenOneBlockPerElementThenOneSilentBlock) {
  // Two silent blocks of Tx ON, the first refill's silence, the elements with the extra one
  // at the end, the closing silence.
  struct Case {
    int speed;
    int elements;
  };
  for (Case c : {Case{1, 98}, Case{2, 168}, Case{4, 308}}) {
    const std::vector<std::int16_t> samples = Render("A", c.speed);
    EXPECT_EQ(Blocks(samples), 2 + 1 + c.elements + 1 + 1) << "speed " << c.speed;
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 3 * kBlockLength,
                            [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(samples.end() - 2 * kBlockLength, samples.end(),
                            [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; }));
  }
  EXPECT_EQ(Blocks(Render("")), 3);
}

TEST_F(TransmissionRenderTest, CharactersWithoutAGlyphAreDroppedAsTheStationDropsThem) {
  // Taken out one per block while the queue still holds elements, they change nothing...
  EXPECT_TRUE(Render("A\nB") == Render("AB"));
  EXPECT_TRUE(Render("A\x7F\xE9\tB") == Render("AB"));
  // ...but at the start, with nothing queued, each costs a block of silence.
  EXPECT_EQ(Blocks(Render("\n\nA")), Blocks(Render("A")) + 2);
}

TEST_F(TransmissionRenderTest, ABadSpeedOrARefusedBlockIsAFailure) {
  int taken = 0;
  auto count = [&](const AudioBlock&) { return ++taken > 0; };
  for (int speed : {0, 3, 8, -1}) {
    EXPECT_FALSE(RenderTransmission("A", speed, folder.Path().string(), count));
  }
  EXPECT_EQ(taken, 0);
  EXPECT_FALSE(RenderTransmission("A", 1, folder.Path().string(),
                                  [&](const AudioBlock&) { return ++taken < 5; }));
  EXPECT_EQ(taken, 5);
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TransmissionRenderTest, TheWavFileHoldsTheRenderedSamples) {
  const std::string path = (folder.Path() / "cq.wav").string();
  std::string error;
  ASSERT_TRUE(WriteTransmissionWav("CQ", 1, folder.Path().string(), path, error)) << error;
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"cq.wav"}));
  WavReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Error();
  std::vector<std::int16_t> read(static_cast<std::size_t>(reader.FrameCount()));
  ASSERT_EQ(reader.Read(read.data(), reader.FrameCount()), reader.FrameCount());
  EXPECT_TRUE(read == Render("CQ"));
}

// A 12,000-character text at the slowest speed made an 8 GB WAV whose 32-bit header sizes
// had wrapped: the length must be known before the first byte, to choose the form that holds it.
TEST_F(TransmissionRenderTest, TheLengthIsKnownBeforeRenderingAndTooLongForAPlainWavIsRf64) {
  const struct {
    const char* text;
    int speed;
  } cases[] = {{"", 1},  {"I", 1},      {" ", 1},          {"  E ", 2}, {"TEST DE G4ABC", 2},
               {"M", 4}, {"CQ\nDE", 1}, {"a\x01~\xff", 4}, {"HI HI", 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(TransmissionBlockCount(c.text, c.speed), Blocks(Render(c.text, c.speed)))
        << "'" << c.text << "' at " << c.speed;
  }
  EXPECT_EQ(TransmissionBlockCount("E", 3), 0);

  const std::string longText(12000, 'M');
  EXPECT_TRUE(NeedsRf64(TransmissionBlockCount(longText, 4) * kBlockLength));
  EXPECT_FALSE(NeedsRf64(TransmissionBlockCount(std::string(500, 'M'), 4) * kBlockLength));
  // The last length a plain WAV holds, with room for libsndfile's own chunks.
  EXPECT_FALSE(NeedsRf64(2147481581));
  EXPECT_TRUE(NeedsRf64(2147481582));
}

// The header is written before the first sample, with the length promised, in either form; a
// reader of the sound library's takes both as the same samples.
TEST_F(TransmissionRenderTest, AnRf64FileIsReadBackLikeAPlainOne) {
  std::vector<std::int16_t> samples(3 * kBlockLength);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7);
  for (const bool rf64 : {false, true}) {
    const std::string path = (folder.Path() / (rf64 ? "long.wav" : "plain.wav")).string();
    {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      WavWriter writer;
      ASSERT_TRUE(writer.OpenDescriptorForLength(fd, path, std::ssize(samples), rf64))
          << writer.Error();
      ASSERT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size())));
      ASSERT_TRUE(writer.Close());
      ::close(fd);
    }
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), rf64 ? "RF64" : "RIFF");
    WavReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.FrameCount(), std::ssize(samples));
    std::vector<std::int16_t> read(samples.size());
    ASSERT_EQ(reader.Read(read.data(), static_cast<std::int64_t>(read.size())),
              static_cast<std::int64_t>(read.size()));
    EXPECT_TRUE(read == samples) << path;
  }
}

// A header that promises other than what follows would leave a reader waiting for samples that
// never come, or cut off those that do: the writer says so.
TEST_F(TransmissionRenderTest, AWriterThatBreaksItsHeadersPromiseFails) {
  const std::vector<std::int16_t> samples(100, 5);
  for (const std::int64_t promised : {99, 101}) {
    const std::string path = (folder.Path() / "promise.wav").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    WavWriter writer;
    ASSERT_TRUE(writer.OpenDescriptorForLength(fd, path, promised, false));
    const bool wrote = writer.Write(samples.data(), std::ssize(samples));
    EXPECT_EQ(wrote, promised >= std::ssize(samples)) << promised;
    EXPECT_FALSE(writer.Close()) << promised;
    EXPECT_NE(writer.Error(), "");
    ::close(fd);
  }
}

TEST_F(TransmissionRenderTest, AFileThatCannotBeWrittenLeavesNothingBehind) {
  std::string error;
  const std::string inMissingFolder = (folder.Path() / "no" / "out.wav").string();
  EXPECT_FALSE(WriteTransmissionWav("CQ", 1, folder.Path().string(), inMissingFolder, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);

  // A folder in the way of the output: the rendering is complete, the rename is refused.
  std::filesystem::create_directory(folder.Path() / "taken.wav");
  error.clear();
  EXPECT_FALSE(WriteTransmissionWav("E", 1, folder.Path().string(),
                                    (folder.Path() / "taken.wav").string(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"taken.wav"}));

  error.clear();
  EXPECT_FALSE(WriteTransmissionWav("E", 3, folder.Path().string(),
                                    (folder.Path() / "x.wav").string(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"taken.wav"}));
}

TEST_F(TransmissionRenderTest, AnEarlierFileIsReplacedOnlyByACompleteOne) {
  const std::string path = (folder.Path() / "out.wav").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "old";
  }
  std::string error;
  ASSERT_FALSE(WriteTransmissionWav("E", 5, folder.Path().string(), path, error));
  std::ifstream in(path, std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old");
  ASSERT_TRUE(WriteTransmissionWav("E", 1, folder.Path().string(), path, error)) << error;
  WavReader reader;
  EXPECT_TRUE(reader.Open(path)) << reader.Error();
}

}  // namespace
}  // namespace tarnwick
