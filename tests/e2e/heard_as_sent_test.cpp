// SPDX-License-Identifier: GPL-3.0-or-later
// The check that the sound server test makes of the station's Hell display, tried without a
// server: the sent file as a sound card would deliver it, starting anywhere within a block,
// passes; the same audio with a fault on the way, as a broken sound path would bring it,
// fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "hell_passes.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_hell.h"
#include "station/transmission_render.h"

namespace tarnwick {
namespace {

using testing::HellPasses;
using testing::TempFolder;
using Samples = std::vector<std::int16_t>;

// Enough silence around the text for the analysis to settle and for the text's last column
// to be finished.
constexpr int kLeadBlocks = 4;
constexpr int kTailBlocks = kHellCellHeight + 2;

class HeardAsSentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteTransmissionWav("1", 1, folder.Path().string(), Path("sent"), error)) << error;
    WavReader reader;
    ASSERT_TRUE(reader.Open(Path("sent"))) << reader.Error();
    sent.resize(static_cast<size_t>(reader.FrameCount()));
    ASSERT_EQ(reader.Read(sent.data(), reader.FrameCount()), reader.FrameCount());
    sentPasses = PassesOfWav(Path("sent"), false);
  }
  std::string Path(const std::string& name) const {
    return (folder.Path() / (name + ".wav")).string();
  }
  // The Hell display of a WAV file's audio, as read back by the sound server test: every
  // pass, or those of the finished columns only, as of a grab.
  HellPasses PassesOfWav(const std::string& path, bool finishedColumnsOnly) const {
    const WavHellResult picture = RenderHellOfWav(path, kStartSensitivity, kStartThreshold);
    EXPECT_TRUE(picture.picture) << picture.error;
    if (!picture.picture) return {};
    const int passes = finishedColumnsOnly ? (picture.picture->Width() - 1) * kHellCellHeight
                                           : static_cast<int>(picture.blocks);
    return testing::PassesOf(*picture.picture, passes);
  }
  // What a station whose capture started `phase` samples into a block hears of `audio`.
  HellPasses Heard(const Samples& audio, int phase) const {
    Samples captured(static_cast<size_t>(kLeadBlocks * kBlockLength + phase), 0);
    captured.insert(captured.end(), audio.begin(), audio.end());
    captured.resize(captured.size() + kTailBlocks * kBlockLength, 0);
    WavWriter writer;
    EXPECT_TRUE(writer.Open(Path("heard"))) << writer.Error();
    EXPECT_TRUE(writer.Write(captured.data(), static_cast<std::int64_t>(captured.size())));
    EXPECT_TRUE(writer.Close()) << writer.Error();
    return PassesOfWav(Path("heard"), true);
  }

  TempFolder folder;
  Samples sent;
  HellPasses sentPasses;
};

Samples WithoutBlock(Samples audio, int block) {
  audio.erase(audio.begin() + block * kBlockLength, audio.begin() + (block + 1) * kBlockLength);
  return audio;
}

Samples WithBlockTwice(Samples audio, int block) {
  const Samples copy(audio.begin() + block * kBlockLength,
                     audio.begin() + (block + 1) * kBlockLength);
  audio.insert(audio.begin() + block * kBlockLength, copy.begin(), copy.end());
  return audio;
}

// The audio taken at `ratio` times its sample rate, as a sound path that converts rates
// wrongly delivers it: shorter, and every tone higher by the ratio.
Samples AtRate(const Samples& audio, double ratio) {
  Samples out;
  for (double t = 0; t + 1 < static_cast<double>(audio.size()); t += ratio) {
    const auto i = static_cast<size_t>(t);
    const double f = t - static_cast<double>(i);
    out.push_back(static_cast<std::int16_t>(std::lround(audio[i] * (1 - f) + audio[i + 1] * f)));
  }
  return out;
}

TEST_F(HeardAsSentTest, TheTextPassesWhereverTheCaptureStartedWithinABlock) {
  for (int phase : {0, 1, 977, 2048, 3100, 4095}) {
    SCOPED_TRACE("capture started " + std::to_string(phase) + " samples into a block");
    EXPECT_TRUE(testing::HeardAsSent(sentPasses, Heard(sent, phase)));
  }
}

TEST_F(HeardAsSentTest, AFaultOnTheWayFails) {
  // The sent file: three silent blocks, then the five columns of "1", one element per block.
  // Its three columns of tone go out in blocks 25-26, 40-41 and 47-56.
  struct Case {
    const char* fault;
    std::function<Samples(const Samples&)> apply;
  };
  const Case cases[] = {
      {"silence", [](const Samples& s) { return Samples(s.size(), 0); }},
      {"a block lost between two columns", [](const Samples& s) { return WithoutBlock(s, 33); }},
      {"a block lost inside a column", [](const Samples& s) { return WithoutBlock(s, 50); }},
      {"a block doubled inside a column", [](const Samples& s) { return WithBlockTwice(s, 49); }},
      {"a rate 1 % high", [](const Samples& s) { return AtRate(s, 1.01); }},
      {"the text twice",
       [](const Samples& s) {
         Samples twice = s;
         twice.insert(twice.end(), s.begin(), s.end());
         return twice;
       }},
  };
  for (const Case& c : cases) {
    for (int phase : {0, 2048, 3100}) {
      SCOPED_TRACE(std::string(c.fault) + ", capture started " + std::to_string(phase) +
                   " samples into a block");
      EXPECT_FALSE(testing::HeardAsSent(sentPasses, Heard(c.apply(sent), phase)));
    }
  }
}

}  // namespace
}  // namespace tarnwick
