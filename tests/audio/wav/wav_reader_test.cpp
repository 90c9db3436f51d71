// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings of any format and rate, heard as the station hears its sound card.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "fakes/sox_reference.h"
#include "receiver/test_signals.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Floating-point frames of any rate and channel count, written by libsndfile in `format`.
bool WriteFloats(const std::filesystem::path& path, const std::vector<float>& interleaved, int rate,
                 int channels, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // Values at full scale stay as they are in the integer formats: no clipping of the float.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto frames = static_cast<sf_count_t>(interleaved.size() / channels);
  const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
  return sf_close(file) == 0 && ok;
}

std::vector<std::int16_t> ReadAll(WavReader& reader, std::int64_t chunk = 1 << 20) {
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> piece(static_cast<std::size_t>(chunk));
  for (;;) {
    const std::int64_t got = reader.Read(piece.data(), chunk);
    samples.insert(samples.end(), piece.begin(), piece.begin() + got);
    if (got < chunk) return samples;
  }
}

// A band as a receiver hears it, at `rate`: three tones across the station's band in noise,
// at about -12 dBFS.
std::vector<float> Band(int rate, std::int64_t frames, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> band(static_cast<std::size_t>(frames));
  for (std::int64_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / rate;
    double v = 0.0;
    for (double hz : {700.0, 1000.5, 1300.0}) v += 0.1 * std::sin(2 * std::numbers::pi * hz * t);
    band[static_cast<std::size_t>(n)] = static_cast<float>(v) + noise(random);
  }
  return band;
}

struct Format {
  const char* name;
  int format;
  // How far a sample may stand from the 16-bit one written: 0 where the format holds 16 bits
  // whole, else what the format keeps (8 bits), or lossy coding.
  int within;
  bool readAsItStands;
  // Written as floating-point samples (full scale ±1), as recorders write them.
  bool floats = false;
};
void PrintTo(const Format& f, std::ostream* os) {
  *os << f.name;
}

class EveryFormat : public ::testing::TestWithParam<Format> {};

TEST_P(EveryFormat, GivesTheSamplesItHolds) {
  TempFolder folder;
  const std::vector<std::int16_t> written = testing::NoisyTone(5 * kBlockLength + 123, 4);
  const auto path = folder.Path() / "in";
  if (GetParam().floats) {
    std::vector<float> values;
    for (std::int16_t s : written) values.push_back(s / 32768.0f);
    ASSERT_TRUE(WriteFloats(path, values, kSampleRate, 1, GetParam().format));
  } else {
    ASSERT_TRUE(testing::WriteWav(path, written, kSampleRate, 1, GetParam().format));
  }
  WavReader reader;
  ASSERT_TRUE(reader.Open(path.string())) << reader.Error();
  EXPECT_EQ(reader.Converts(), !GetParam().readAsItStands);
  EXPECT_EQ(reader.FrameCount(), static_cast<std::int64_t>(written.size()));
  const std::vector<std::int16_t> heard = ReadAll(reader);
  ASSERT_EQ(heard.size(), written.size());
  int worst = 0;
  for (std::size_t i = 0; i < heard.size(); ++i)
    worst = std::max(worst, std::abs(heard[i] - written[i]));
  EXPECT_LE(worst, GetParam().within);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EveryFormat,
    ::testing::Values(Format{"Wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, true},
                      Format{"Extensible16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 0, true},
                      Format{"Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 0, true},
                      Format{"Wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0, false},
                      Format{"Wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 0, false},
                      Format{"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, false, true},
                      Format{"WavDouble", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0, false, true},
                      Format{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, false},
                      Format{"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, false},
                      // 8 bits keep the upper byte: within a step of 256.
                      Format{"Wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 256, false},
                      // Vorbis keeps what is heard, not the samples: of this white noise
                      // of ±3000, within 2500.
                      Format{"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2500, false}),
    [](const auto& info) { return info.param.name; });

TEST(WavReaderTest, ChannelsAreMixedOrOneIsTakenAlone) {
  TempFolder folder;
  const auto path = folder.Path() / "stereo.wav";
  // Left and right differ, and their sums are odd: the mix rounds half away from zero.
  std::vector<std::int16_t> frames;
  for (int n = 0; n < kBlockLength; ++n) {
    frames.push_back(static_cast<std::int16_t>(n % 200 - 100));
    frames.push_back(static_cast<std::int16_t>(3 * (n % 50)));
  }
  ASSERT_TRUE(testing::WriteWav(path, frames, kSampleRate, 2));
  for (int channel : {0, 1, 2}) {
    SCOPED_TRACE(channel);
    WavReader reader;
    ASSERT_TRUE(reader.Open(path.string(), channel)) << reader.Error();
    const std::vector<std::int16_t> heard = ReadAll(reader);
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kBlockLength));
    for (int n = 0; n < kBlockLength; ++n) {
      const int left = frames[2 * n];
      const int right = frames[2 * n + 1];
      const int expected = channel == 1   ? left
                           : channel == 2 ? right
                                          : static_cast<int>(std::lround((left + right) / 2.0));
      ASSERT_EQ(heard[static_cast<std::size_t>(n)], expected) << "sample " << n;
    }
  }
  WavReader third;
  EXPECT_FALSE(third.Open(path.string(), 3));
  EXPECT_EQ(
      third.Error(),
      path.string() + " has no channel 3: it holds 2 channel(s) at 11025 samples/s, 16-bit PCM");
}

// The yardstick of a rate converter: a tone at 48000 samples/s comes out as the same tone at
// 11025, in level and in time (the filter's delay taken out), with nothing else beside it.
TEST(WavReaderTest, AnotherRateIsHeardAtTheStationsRateWithTheToneInPlace) {
  TempFolder folder;
  const auto path = folder.Path() / "tone48k.wav";
  constexpr int kRate = 48000;
  constexpr std::int64_t kFrames = 10 * kRate;
  constexpr double kHz = 1000.5;
  std::vector<float> tone(kFrames);
  for (std::int64_t n = 0; n < kFrames; ++n) {
    tone[static_cast<std::size_t>(n)] =
        static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kHz * n / kRate));
  }
  ASSERT_TRUE(WriteFloats(path, tone, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  WavReader reader;
  ASSERT_TRUE(reader.Open(path.string())) << reader.Error();
  EXPECT_TRUE(reader.Converts());
  EXPECT_EQ(reader.FrameCount(), kFrames * kSampleRate / kRate);
  const std::vector<std::int16_t> heard = ReadAll(reader, 1000);
  ASSERT_EQ(static_cast<std::int64_t>(heard.size()), reader.FrameCount());
  // Away from the two ends, where the filter sees the silence beyond the file.
  double error = 0.0;
  double power = 0.0;
  for (std::size_t n = 1000; n + 1000 < heard.size(); ++n) {
    const double ideal = 0.5 * 32768.0 * std::sin(2 * std::numbers::pi * kHz * n / kSampleRate);
    error += (heard[n] - ideal) * (heard[n] - ideal);
    power += ideal * ideal;
  }
  // Measured: -92.3 dB, near the 16-bit samples' own rounding.
  EXPECT_LT(10.0 * std::log10(error / power), -85.0) << "the converted tone is not the tone";
}

// A converting read gives the same samples however the reader's calls cut them up, and again
// from the start after a rewind.
TEST(WavReaderTest, ReadsInAnyPiecesGiveTheSameSamples) {
  TempFolder folder;
  const auto path = folder.Path() / "band.wav";
  const std::vector<float> band = Band(44100, 3 * 44100, 7);
  ASSERT_TRUE(WriteFloats(path, band, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
  WavReader whole;
  ASSERT_TRUE(whole.Open(path.string())) << whole.Error();
  const std::vector<std::int16_t> once = ReadAll(whole);
  for (std::int64_t chunk : {1, 77, 4096, 4097}) {
    SCOPED_TRACE(chunk);
    WavReader reader;
    ASSERT_TRUE(reader.Open(path.string()));
    EXPECT_EQ(ReadAll(reader, chunk), once);
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(ReadAll(reader, chunk), once) << "after the rewind";
  }
}

// The station's conversion against sox's, the way operators converted recordings before: a
// 48 kHz stereo float recording comes out as sox makes it, within what two resamplers of the
// same design and sox's dither differ by.
TEST(WavReaderTest, A48kStereoFloatRecordingIsHeardAsSoxConvertsIt) {
  if (const std::string why = testing::SoxMissing(); !why.empty()) {
    if (testing::InCi()) FAIL() << why << "; CI installs it with scripts/install-deps.sh";
    GTEST_SKIP() << why;
  }
  TempFolder folder;
  const auto path = folder.Path() / "band48k.wav";
  constexpr int kRate = 48000;
  const std::vector<float> left = Band(kRate, 20 * kRate, 1);
  const std::vector<float> right = Band(kRate, 20 * kRate, 2);
  std::vector<float> stereo;
  for (std::size_t n = 0; n < left.size(); ++n) {
    stereo.push_back(left[n]);
    stereo.push_back(right[n]);
  }
  ASSERT_TRUE(WriteFloats(path, stereo, kRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  const auto converted = folder.Path() / "band11025.wav";
  ASSERT_TRUE(testing::SoxToStationFormat(path, converted));
  WavReader ours;
  ASSERT_TRUE(ours.Open(path.string())) << ours.Error();
  WavReader sox;
  ASSERT_TRUE(sox.Open(converted.string())) << sox.Error();
  EXPECT_FALSE(sox.Converts());
  const std::vector<std::int16_t> a = ReadAll(ours);
  const std::vector<std::int16_t> b = ReadAll(sox);
  ASSERT_LE(std::abs(static_cast<long>(a.size()) - static_cast<long>(b.size())), 1);
  double difference = 0.0;
  double power = 0.0;
  int worst = 0;
  for (std::size_t n = 0; n < std::min(a.size(), b.size()); ++n) {
    difference += (a[n] - b[n]) * double(a[n] - b[n]);
    power += b[n] * double(b[n]);
    worst = std::max(worst, std::abs(a[n] - b[n]));
  }
  // Measured: -76.6 dB, and 2 at most (sox's dither of the 16-bit samples).
  EXPECT_LT(10.0 * std::log10(difference / power), -70.0);
  EXPECT_LE(worst, 4) << "of a signal whose peaks reach about 12000";
}

TEST(WavReaderTest, WhatCannotBeHeardIsRefusedWithTheReason) {
  TempFolder folder;
  const auto slow = folder.Path() / "slow.wav";
  ASSERT_TRUE(testing::WriteWav(slow, std::vector<std::int16_t>(8000), 2000));
  const auto text = folder.Path() / "text.wav";
  std::ofstream(text) << "not audio at all";
  // A 24-bit recording whose writer stopped short: its header promises more than it holds.
  const auto cut = folder.Path() / "cut.wav";
  ASSERT_TRUE(testing::WriteWav(cut, std::vector<std::int16_t>(3 * kBlockLength), kSampleRate, 1,
                                SF_FORMAT_WAV | SF_FORMAT_PCM_24));
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 3 * 1000);
  struct Case {
    std::filesystem::path file;
    std::string says;
  };
  const Case cases[] = {
      {slow, slow.string() + " holds 1 channel(s) at 2000 samples/s, 16-bit PCM: the station "
                             "reads 2100 to 768000 samples/s"},
      {text, "cannot read " + text.string() +
                 ": it is not a sound file of a format the station "
                 "reads (WAV, FLAC, Ogg, AIFF, ...)"},
      {cut, cut.string() + " is cut short: its header promises 12288 samples but the file holds "
                           "only 11288"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WavReader reader;
    EXPECT_FALSE(reader.Open(c.file.string()));
    EXPECT_NE(reader.Error().find(c.says), std::string::npos) << reader.Error();
  }
}

}  // namespace
}  // namespace tarnwick
