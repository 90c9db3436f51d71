// SPDX-License-Identifier: GPL-3.0-or-later
// What the published pictures are made of below the window: the band's history over the grab
// period, the waterfall's rows and the words and scales written beside the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "publish/grabs/band_history.h"
#include "publish/grabs/band_waterfall.h"
#include "publish/grabs/grab_scales.h"
#include "publish/grabs/hell_column_times.h"
#include "publish/grabs/line_history.h"
#include "publish/grabs/waterfall_stack.h"
#include "state/station_description.h"

namespace tarnwick {
namespace {

// Rows whose band rows hold `value` + the row's place in the band.
SpectrumRowArray Rows(float value) {
  SpectrumRowArray rows{};
  for (int r = 0; r < kRowCount; ++r) rows[static_cast<std::size_t>(r)] = -1.0f;  // not the band
  for (int r = 0; r < BandHistory::kRows; ++r) {
    rows[static_cast<std::size_t>(BandHistory::kFirstRow + r)] = value + static_cast<float>(r);
  }
  return rows;
}

TEST(BandHistory, KeepsTheNewestColumnsOfItsPeriodOldestFirst) {
  BandHistory band(4, 1);
  for (int b = 0; b < 6; ++b) band.Add(Rows(100.0f * b), 1000.0 + b);
  ASSERT_EQ(band.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(band.TimeAt(i), 1002.0 + i);
    EXPECT_EQ(band.ColumnAt(i)[0], 100.0f * (i + 2)) << "row 116 of block " << i + 2;
    EXPECT_EQ(band.ColumnAt(i)[19], 100.0f * (i + 2) + 19.0f) << "row 135";
  }
  EXPECT_EQ(band.FirstAfter(1003.0), 2);
  EXPECT_EQ(band.FirstAfter(0.0), 0);
  EXPECT_EQ(band.FirstAfter(1005.0), 4);
}

TEST(BandHistory, ALongPeriodIsKeptAsTheMeansOfAFewBlocks) {
  // Ten minutes a column a block; a day as the means of 117 blocks, within 2000 columns.
  const BandHistory tenMinutes = BandHistory::ForPeriod(10.0);
  EXPECT_EQ(tenMinutes.BlocksPerColumn(), 1);
  EXPECT_EQ(tenMinutes.Capacity(), 1615);  // 600 s of 0.3715 s blocks, rounded up
  const BandHistory day = BandHistory::ForPeriod(24 * 60.0);
  EXPECT_LE(day.Capacity(), BandHistory::kMaxColumns);
  EXPECT_GE(day.Capacity() * day.BlocksPerColumn(), 232559);

  BandHistory band(10, 3);
  band.Add(Rows(3.0f), 1.0);
  band.Add(Rows(6.0f), 2.0);
  EXPECT_EQ(band.Count(), 0) << "a column is shown when it is whole";
  band.Add(Rows(12.0f), 3.0);
  ASSERT_EQ(band.Count(), 1);
  EXPECT_FLOAT_EQ(band.ColumnAt(0)[0], 7.0f);
  EXPECT_FLOAT_EQ(band.ColumnAt(0)[5], 12.0f);
  EXPECT_EQ(band.TimeAt(0), 3.0);
}

TEST(BandWaterfall, PutsTheHighestRowOnTopFourteenPixelsARow) {
  // The band's edges and a 1000 Hz tone, which falls in row 127.
  EXPECT_NEAR(WaterfallY(968.3212), kWaterfallHeight, 0.01);
  EXPECT_NEAR(WaterfallY(1022.1542), 0.0, 0.01);
  const double y1000 = WaterfallY(1000.0);
  EXPECT_GT(y1000, (135 - 127) * kWaterfallRowHeight);
  EXPECT_LT(y1000, (136 - 127) * kWaterfallRowHeight);
}

TEST(GrabScales, WriteAudioHertzOrTheRadioFrequencyWithTheDialKnown) {
  const std::vector<ScaleMark> audio = WaterfallFrequencyMarks(Tuning{});
  std::vector<std::string> labels;
  for (std::size_t k = 0; k < audio.size(); ++k) {
    if (!audio[k].text.empty()) labels.push_back(audio[k].text);
    EXPECT_NEAR(audio[k].position, WaterfallY(970.0 + 5.0 * static_cast<double>(k)), 0.51) << k;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"970 Hz", "980 Hz", "990 Hz", "1000 Hz", "1010 Hz",
                                              "1020 Hz"}));
  EXPECT_EQ(audio.size(), 11u) << "a tick every 5 Hz from 970 to 1020";

  // 10.138700 MHz on the dial: the marks stand at round radio frequencies.
  const std::vector<ScaleMark> radio = WaterfallFrequencyMarks(Tuning{10138700.0});
  labels.clear();
  for (const ScaleMark& m : radio) {
    if (!m.text.empty()) labels.push_back(m.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"10.139670 MHz", "10.139680 MHz", "10.139690 MHz",
                                              "10.139700 MHz", "10.139710 MHz", "10.139720 MHz"}));
  // A dial off the round hertz moves every mark by as much.
  const std::vector<ScaleMark> offset = WaterfallFrequencyMarks(Tuning{10138703.0});
  ASSERT_FALSE(offset.empty());
  EXPECT_NEAR(offset.front().position, WaterfallY(967.0 + 5.0), 0.51);
}

// The Hell picture stands the highest channel at the top, as the waterfall does its highest
// frequency: each label where the picture shows its channel.
TEST(GrabScales, NameEachHellChannelByItsMiddleTheHighestAtTheTop) {
  const std::vector<ScaleMark> audio = HellChannelMarks(Tuning{});
  ASSERT_EQ(audio.size(), 10u);
  EXPECT_EQ(audio[0], (ScaleMark{266, "971.0 Hz"}));
  EXPECT_EQ(audio[5], (ScaleMark{126, "997.9 Hz"}));
  EXPECT_EQ(audio[9], (ScaleMark{14, "1019.5 Hz"}));
  for (int k = 0; k < kHellChannels; ++k) {
    EXPECT_EQ(HellChannelTop(k), kHellChannelHeight * (kHellChannels - 1 - k)) << k;
  }
  // The waterfall's marks go the same way: a higher frequency is a row nearer the top.
  const std::vector<ScaleMark> waterfall = WaterfallFrequencyMarks(Tuning{});
  ASSERT_GE(waterfall.size(), 2u);
  EXPECT_GT(waterfall.front().position, waterfall.back().position);
  EXPECT_EQ(HellChannelMarks(Tuning{7040000.0})[5].text, "7.040998 MHz");
}

// The dial put right: the offset moves every radio frequency the scales and the caption write by
// as much, and the sound card's clock every audio frequency in proportion, where the scales show
// it (100 ppm is a tenth of a hertz at 1000 Hz).
TEST(GrabScales, TheDialOffsetAndTheCardsClockPutEveryFrequencyRight) {
  EXPECT_EQ(HellChannelMarks(Tuning{7040000.0, 5.0})[5].text, "7.041003 MHz");
  EXPECT_EQ(HellChannelMarks(Tuning{7040000.0, -5.0})[5].text, "7.040993 MHz");
  EXPECT_EQ(
      GrabCaption("G4ABC", {}, Tuning{10138700.0, -12.0}, "Hell", 1797378000.0, 1797378600.0).first,
      "G4ABC   10.138688 MHz   Hell   2026-12-15 23:40 to 23:50 UTC");
  // A dial 3 Hz low on 10.138700 MHz is a true dial of 10.138703 MHz: the same scale.
  EXPECT_EQ(WaterfallFrequencyMarks(Tuning{10138700.0, 3.0}),
            WaterfallFrequencyMarks(Tuning{10138703.0}));
  // With no dial the offset has nothing to put right: the audio frequencies stand.
  EXPECT_EQ(HellChannelMarks(Tuning{0.0, 5.0}), HellChannelMarks(Tuning{}));

  const std::vector<ScaleMark> fast = HellChannelMarks(Tuning{0.0, 0.0, 100.0});
  EXPECT_EQ(fast[5].text, "998.0 Hz");  // 997.93 Hz measured
  EXPECT_EQ(fast[9].text, "1019.6 Hz");
  EXPECT_EQ(HellChannelMarks(Tuning{0.0, 0.0, 20.0})[5].text, "997.9 Hz") << "0.02 Hz";
  // The waterfall's round audio frequencies stand where the station measures them.
  const std::vector<ScaleMark> plain = WaterfallFrequencyMarks(Tuning{});
  const std::vector<ScaleMark> card = WaterfallFrequencyMarks(Tuning{0.0, 0.0, 1000.0});
  ASSERT_EQ(card.size(), plain.size());
  for (std::size_t k = 0; k < card.size(); ++k) {
    EXPECT_EQ(card[k].text, plain[k].text);
    const double hz = 970.0 + 5.0 * static_cast<double>(k);
    EXPECT_NEAR(card[k].position, WaterfallY(hz / 1.001), 0.51) << hz;
  }
  EXPECT_GT(card.back().position, plain.back().position) << "1 Hz lower on the picture";
}

// The finer waterfalls stand under the same scale stretched to their height: the QRSS view's,
// two rows a line, twice as high.
TEST(GrabScales, TheFrequencyScaleStretchesToTheWaterfallsHeight) {
  const std::vector<ScaleMark> own = WaterfallFrequencyMarks(Tuning{});
  const std::vector<ScaleMark> tall = WaterfallFrequencyMarks(Tuning{}, 2 * kWaterfallHeight);
  ASSERT_EQ(tall.size(), own.size());
  for (std::size_t k = 0; k < own.size(); ++k) {
    EXPECT_EQ(tall[k].text, own[k].text);
    EXPECT_NEAR(tall[k].position, 2.0 * WaterfallY(970.0 + 5.0 * static_cast<double>(k)), 0.51);
  }
}

// The deep view's picture: a tick at the middle of every line's cell, and every fourth line's
// frequency, the line of the 1000 Hz tone among them.
TEST(GrabScales, MarkEveryLineOfTheDeepViewAndNameEveryFourth) {
  const std::vector<ScaleMark> audio = DeepLineMarks(Tuning{});
  ASSERT_EQ(audio.size(), 80u);
  int named = 0;
  for (std::size_t line = 0; line < audio.size(); ++line) {
    EXPECT_EQ(audio[line].position, 14 * (79 - static_cast<int>(line)) + 7)
        << line << ": the highest line at the top, as the channels";
    named += audio[line].text.empty() ? 0 : 1;
  }
  EXPECT_EQ(named, 20);
  EXPECT_EQ(audio[2].text, "970.3 Hz");
  EXPECT_EQ(audio[46].text, "999.9 Hz") << "the line of the 1000 Hz tone, at 999.95 Hz";
  EXPECT_EQ(audio[45].text, "");
  EXPECT_EQ(DeepLineMarks(Tuning{7040000.0})[46].text, "7.041000 MHz");
  // Put right by the dial's offset and the sound card's clock, as the channels' are.
  EXPECT_EQ(DeepLineMarks(Tuning{7040000.0, 10.0})[46].text, "7.041010 MHz");
  EXPECT_EQ(DeepLineMarks(Tuning{0.0, 0.0, 100.0})[46].text, "1000.0 Hz");
}

TEST(GrabScales, MarkTheTimeInWholeMinutesSpacedForTheirLabels) {
  // 2026-12-15 20:20:01 UTC on, a block every 0.3715 s, with a gap of two minutes (a
  // transmission) after 20:21:53.
  constexpr double kStart = 1797366000.0;
  BandHistory band(1000, 1);
  double t = kStart + 1.0;
  for (int b = 0; b < 800; ++b) {
    band.Add(SpectrumRowArray{}, t);
    t += 4096.0 / 11025.0;
    if (b == 300) t += 120.0;
  }
  std::vector<std::string> labels;
  for (const ScaleMark& m : WaterfallTimeMarks(band, 0, 64)) labels.push_back(m.text);
  // About 115 columns a minute: a label every minute.
  EXPECT_EQ(labels, (std::vector<std::string>{"20:21", "20:23", "20:24", "20:25", "20:26"}))
      << "20:22 fell in the gap";
  // Tighter: a label every 5 minutes only.
  labels.clear();
  for (const ScaleMark& m : WaterfallTimeMarks(band, 0, 500)) labels.push_back(m.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"20:25"}));
  EXPECT_TRUE(WaterfallTimeMarks(band, 799, 64).empty());
  // The finer waterfall's history of lines is marked as the station's history of rows.
  LineHistory lines(80, 1000, 1);
  t = kStart + 1.0;
  for (int b = 0; b < 800; ++b) {
    lines.Add(std::vector<float>(80, 0.0f), t);
    t += 4096.0 / 11025.0;
    if (b == 300) t += 120.0;
  }
  EXPECT_EQ(WaterfallTimeMarks(lines, 0, 64), WaterfallTimeMarks(band, 0, 64));
}

TEST(GrabScales, TheCaptionSaysWhoWhereWhatAndWhen) {
  const StationDescription none;
  const StationDescription described{"IO91WM", "FT-817, 500 Hz filter", "40 m dipole"};
  struct Case {
    std::string callsign;
    StationDescription who;
    double dial;
    const char* what;
    double from;
    double to;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"G4ABC", none, 0.0, "waterfall", 1797366000.0, 1797366600.0,
       "G4ABC   waterfall   2026-12-15 20:20 to 20:30 UTC", ""},
      {"G4ABC", none, 10138700.0, "Hell", 1797378000.0, 1797381000.0,
       "G4ABC   10.138700 MHz   Hell   2026-12-15 23:40 to 2026-12-16 00:30 UTC", ""},
      {"", none, 0.0, "Hell", 1797366000.0, 1797366000.0,
       "(no callsign)   Hell   2026-12-15 20:20 to 20:20 UTC", ""},
      {"G4ABC", described, 10138700.0, "waterfall", 1797366000.0, 1797366600.0,
       "G4ABC   IO91WM   10.138700 MHz   waterfall   2026-12-15 20:20 to 20:30 UTC",
       "RX: FT-817, 500 Hz filter   ANT: 40 m dipole"},
      {"G4ABC",
       {"", "", "vertical"},
       0.0,
       "Hell",
       1797366000.0,
       1797366600.0,
       "G4ABC   Hell   2026-12-15 20:20 to 20:30 UTC",
       "ANT: vertical"},
      // The station keeps its texts in Latin-1; the caption is UTF-8.
      {"\xD6Z1A", none, 0.0, "Hell", 1797366000.0, 1797366600.0,
       "\xC3\x96Z1A   Hell   2026-12-15 20:20 to 20:30 UTC", ""},
  };
  for (const Case& c : cases) {
    const GrabCaptionLines caption =
        GrabCaption(c.callsign, c.who, Tuning{c.dial}, c.what, c.from, c.to);
    EXPECT_EQ(caption.first, c.first);
    EXPECT_EQ(caption.second, c.second);
  }
}

// The operator's free texts come from the settings file, cut to what a caption can show and
// without anything that is not printable (they are written into the page too).
TEST(StationDescription, IsReadFromTheSettingsCutAndPrintable) {
  const SettingsFile settings = SettingsFile::Parse(
      "locator = IO91WM\nreceiver = FT-817\tnarrow\nantenna = " + std::string(70, 'a') + "\n");
  const StationDescription who = DescriptionOf(settings);
  EXPECT_EQ(who.locator, "IO91WM");
  EXPECT_EQ(who.receiver, "FT-817narrow");
  EXPECT_EQ(who.antenna, std::string(kDescriptionMaxLength, 'a'));
  // Sixty characters of two bytes each are not cut inside a character.
  const std::string twoByte = "\xC3\xA9";
  std::string long2;
  for (int i = 0; i < 70; ++i) long2 += twoByte;
  const StationDescription utf8 = DescriptionOf(SettingsFile::Parse("antenna = " + long2 + "\n"));
  EXPECT_EQ(utf8.antenna.size(), 2 * kDescriptionMaxLength);
  EXPECT_EQ(DescriptionOf(SettingsFile{}).locator, "");
}

// The Hell display's columns keep the time each was heard: a column ends with its fourteenth
// block, and while the station transmits nothing moves.
TEST(HellColumnTimes, FollowTheColumnsAsTheDisplayMovesOn) {
  HellColumnTimes times(4);
  for (double t : times.Times()) EXPECT_TRUE(std::isnan(t)) << "nothing heard yet";
  double t = 1000.0;
  int row = kHellCellHeight - 1;
  const auto block = [&] {
    times.Add(t, row);
    t += 1.0;
    row = row == 0 ? kHellCellHeight - 1 : row - 1;
  };
  for (int b = 0; b < kHellCellHeight; ++b) block();
  // One column whole (its last block at 1013), a new one begun.
  EXPECT_EQ(times.Times()[2], 1013.0);
  EXPECT_TRUE(std::isnan(times.Times()[3]));
  t += 600.0;  // a transmission: nothing heard
  for (int b = 0; b < 3; ++b) block();
  EXPECT_EQ(times.Times()[2], 1013.0);
  EXPECT_EQ(times.Times()[3], 1616.0) << "the column being painted";
  for (int b = 0; b < 4 * kHellCellHeight; ++b) block();
  EXPECT_FALSE(std::isnan(times.Times()[0])) << "the oldest column has gone left";
}

// What the heard columns cover, for the Hell picture's caption: from the oldest heard to the
// newest, not the display's width back from the grab.
TEST(HellColumnTimes, CoverFromTheOldestHeardColumnToTheNewest) {
  HellColumnTimes times(521);
  EXPECT_FALSE(times.Heard().has_value()) << "a station just started covers no time";
  // Started at 12:14:00 (1797336840 is 2026-12-15 12:14:00 UTC), heard for two minutes.
  constexpr double kStart = 1797336840.0;
  constexpr double kBlock = 4096.0 / 11025.0;
  int row = kHellCellHeight - 1;
  double last = kStart;
  for (int b = 0; b * kBlock < 120.0; ++b) {
    last = kStart + b * kBlock;
    times.Add(last, row);
    row = row == 0 ? kHellCellHeight - 1 : row - 1;
  }
  const std::optional<HellColumnTimes::Span> heard = times.Heard();
  ASSERT_TRUE(heard.has_value());
  EXPECT_NEAR(heard->from, kStart + (kHellCellHeight - 1) * kBlock, 1e-6)
      << "the first column's last block";
  EXPECT_EQ(heard->to, last);
}

TEST(GrabScales, TimeMarksPassOverColumnsNotHeard) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Columns a minute apart from 20:20:30, with two not heard.
  std::vector<double> times;
  for (int i = 0; i < 8; ++i) times.push_back(1797366030.0 + 60.0 * i);
  times[2] = nan;
  times.insert(times.begin(), nan);
  std::vector<ScaleMark> marks = TimeMarks(times, 1);
  std::vector<std::string> labels;
  for (const ScaleMark& m : marks) labels.push_back(std::to_string(m.position) + " " + m.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"2 20:21", "4 20:23", "5 20:24", "6 20:25", "7 20:26",
                                              "8 20:27"}));
  EXPECT_TRUE(TimeMarks(std::vector<double>(5, nan), 1).empty());
}

// The stack: each place of the period the mean of what the periods heard there; a place only
// some periods heard (the station started late, or transmitted) the mean of those.
TEST(WaterfallStack, IsTheMeanOfEachPlaceOverTheLastPeriods) {
  constexpr double kMinutes = 1.0;  // 162 blocks
  constexpr double kBlock = 4096.0 / 11025.0;
  WaterfallStack stack(3, kMinutes);
  ASSERT_EQ(stack.Columns(), 162);
  BandHistory band = BandHistory::ForPeriod(kMinutes * 5);
  // Five periods from 20:20; period k holds 10 k + the column's place, and the first period was
  // heard only from its 100th block on.
  for (int k = 0; k < 5; ++k) {
    const GrabPeriod period{1797366000.0 + 60.0 * k, 1797366060.0 + 60.0 * k};
    for (int b = k == 0 ? 100 : 0; b < 161; ++b) {
      band.Add(Rows(10.0f * k + static_cast<float>(b)), period.start + (b + 1) * kBlock);
    }
    stack.Add(band, period);
    BandHistory::Column mean{};
    if (k == 0) {
      EXPECT_FALSE(stack.MeanAt(50, mean)) << "not heard in the first period";
      ASSERT_TRUE(stack.MeanAt(120, mean));
      EXPECT_FLOAT_EQ(mean[0], 120.0f);
    }
    if (k == 1) {
      ASSERT_TRUE(stack.MeanAt(50, mean));
      EXPECT_FLOAT_EQ(mean[0], 60.0f) << "the second period alone";
      ASSERT_TRUE(stack.MeanAt(120, mean));
      EXPECT_FLOAT_EQ(mean[0], 125.0f) << "both";
    }
  }
  // The last three periods: 20, 30, 40 over the place.
  EXPECT_EQ(stack.Periods(), 3);
  BandHistory::Column mean{};
  ASSERT_TRUE(stack.MeanAt(7, mean));
  EXPECT_FLOAT_EQ(mean[0], 37.0f);
  EXPECT_FLOAT_EQ(mean[19], 56.0f);
  EXPECT_FALSE(stack.MeanAt(161, mean)) << "the period's last place went unheard each time";
  EXPECT_EQ(stack.OldestStart(), 1797366120.0);
  EXPECT_EQ(stack.Newest().start, 1797366240.0);
}

// The stack and the 24 hours are shaded from the noise floor of what they paint, not by the
// sliders: the same band heard at a quiet or a loud input (35 dB apart) paints the same picture,
// its noise light and a weak steady carrier well darker, where the sliders' grey scale is fixed
// in the input's units and moves the whole picture towards white or black with the level.
TEST(NoiseFloorWaterfalls, PaintAWeakCarrierAlikeAtAQuietAndALoudInput) {
  struct Case {
    const char* what;
    int blocks;
    float carrier;  // its power over the mean noise of one bin, a block
  };
  constexpr int kCarrierRow = 9;
  const GrabPeriod period{1797366000.0, 1797366060.0};
  for (const Case c : {Case{"the stack of one period", 161, 3.0f},
                       Case{"the 24 hours", 117 * 30, 1.2f}}) {
    std::vector<PixelSurface> pictures;
    for (const float level : {1.0f, 3162.0f}) {
      std::mt19937 random(7);
      std::exponential_distribution<float> noise(1.0f);
      const bool stacked = c.blocks < 1000;
      BandHistory band = BandHistory::ForPeriod(stacked ? 1.0 : 24 * 60.0);
      for (int b = 0; b < c.blocks; ++b) {
        SpectrumRowArray rows{};
        for (int r = 0; r < BandHistory::kRows; ++r) {
          // A spectrum row is the larger of its two bins' powers.
          const float bins = std::max(noise(random), noise(random));
          rows[static_cast<std::size_t>(BandHistory::kFirstRow + r)] =
              level * (bins + (r == kCarrierRow ? c.carrier : 0.0f));
        }
        band.Add(rows, period.start + (b + 1) * 4096.0 / 11025.0);
      }
      if (stacked) {
        WaterfallStack stack(1, 1.0);
        stack.Add(band, period);
        PixelSurface picture(stack.Columns(), kWaterfallHeight);
        picture.FillWhite();
        PaintStackWaterfall(stack, picture);
        pictures.push_back(picture);
      } else {
        PixelSurface picture(band.Count(), kWaterfallHeight);
        PaintBandWaterfallByNoiseFloor(band, 0, picture);
        pictures.push_back(picture);
      }
    }
    for (const PixelSurface& picture : pictures) {
      std::vector<int> noise;
      double carrier = 0.0;
      int carrierPixels = 0;
      const int carrierTop = (BandHistory::kRows - 1 - kCarrierRow) * kWaterfallRowHeight;
      for (int x = 0; x < picture.Width() - 1; ++x) {
        for (int y = 0; y < picture.Height(); ++y) {
          const int grey = picture.Pixel(x, y).red;
          if (y >= carrierTop && y < carrierTop + kWaterfallRowHeight) {
            carrier += grey;
            ++carrierPixels;
          } else {
            noise.push_back(grey);
          }
        }
      }
      ASSERT_GT(carrierPixels, 0) << c.what;
      std::nth_element(noise.begin(), noise.begin() + noise.size() / 2, noise.end());
      const int noiseMedian = noise[noise.size() / 2];
      EXPECT_GE(noiseMedian, 200) << c.what << ": the noise is light";
      EXPECT_LE(carrier / carrierPixels, noiseMedian - 50) << c.what << ": the carrier stands out";
    }
    int apart = 0;
    for (int x = 0; x < pictures[0].Width(); ++x) {
      for (int y = 0; y < pictures[0].Height(); ++y) {
        apart = std::max(apart, std::abs(pictures[0].Pixel(x, y).red - pictures[1].Pixel(x, y).red));
      }
    }
    EXPECT_LE(apart, 1) << c.what << ": the same picture at either level";
  }
}

}  // namespace
}  // namespace tarnwick
