// SPDX-License-Identifier: GPL-3.0-or-later
// The two pictures of a recording, pixel by pixel, against a model of which records each
// column is made of: 14 records a column, and a read past the end of the recording giving the
// last record again.
#include "recording/recording_pictures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "receiver/live_display.h"
#include "receiver/receiver_settings.h"
#include "receiver/shading.h"
#include "recording/record_reader.h"
#include "recording_test_support.h"

namespace tarnwick {
namespace {

using testing::FileBytesOf;
using testing::MakeRecords;

constexpr int kWidth = 521;
constexpr int kHeight = 280;
constexpr Rgb kEarlierPicture{0, 0, 255};  // what an earlier render left in the image

// Every record and row different, steps of a few grey levels apart at gain 1.
float Varied(int record, int row) {
  return static_cast<float>((record * 37 + row * 11) % 251);
}

// The record that read number `read` (from 0) leaves in the buffer.
int RecordOfRead(int read, int records) {
  return std::min(read, records - 1);
}

// Pixel row of spectrum row r in a waterfall column: a marker pixel opens every band of ten.
int WaterfallY(int row) {
  return row == 0 ? 0 : row + (row - 1) / kRowsPerBand + 1;
}

class RecordingPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillGreyLevels(state->GrayPalette);
    state->DisplayGain = 1.0f;  // grey level 255 - value
    state->DisplayThreshold = 0.0f;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) image.SetPixel(x, y, kEarlierPicture);
    }
  }

  // The mean of the 14 reads of waterfall column `column`, row `row`, as single-precision sums.
  float ColumnMean(const std::vector<SpectrumRowArray>& records, int column, int row) const {
    float sum = 0.0f;
    const int n = static_cast<int>(records.size());
    for (int i = 0; i < kRecordsPerColumn; ++i) {
      sum +=
          records[static_cast<std::size_t>(RecordOfRead(kRecordsPerColumn * column + i, n))][row];
    }
    return sum * (1.0f / 14.0f);
  }

  std::unique_ptr<StationState> state = std::make_unique<StationState>();
  PixelSurface image{kWidth, kHeight};
};

struct WaterfallCase {
  int records;
  int columns;
};

class WaterfallTest : public RecordingPicturesTest,
                      public ::testing::WithParamInterface<WaterfallCase> {};

// 20 records: the mean of 0..13, then 14..19 with eight more copies of 19, then the end.
// 28 records: a third column of fourteen copies of record 27. 7294: all 521 columns exactly.
TEST_P(WaterfallTest, EachColumnIsTheMeanOfItsFourteenReadsUnderItsBandMarkers) {
  const auto [count, columns] = GetParam();
  const auto records = MakeRecords(count, Varied);
  const auto bytes = FileBytesOf(records);
  PaintWaterfall(*state, bytes, image);

  int wrong = 0;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < kRowCount; ++r) {
      const int y = WaterfallY(r);
      if (y >= kHeight) continue;
      const Rgb expected = ShadeOf(*state, ColumnMean(records, c, r));
      if (image.Pixel(c, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "column " << c << " row " << r << " y " << y;
      }
    }
    for (int band = 1; band <= 26; ++band) {
      const int y = 11 * (band - 1) + 1;
      const Rgb marker = band == 13 || band == 14 ? kRed : Rgb{0, 128, 0};
      EXPECT_EQ(image.Pixel(c, y), marker) << "column " << c << " marker of band " << band;
    }
  }
  EXPECT_EQ(wrong, 0);
  // What an earlier, longer recording painted there is gone.
  for (int c = columns; c < kWidth; ++c) {
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(image.Pixel(c, y), kWhite) << c << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, WaterfallTest,
                         ::testing::Values(WaterfallCase{20, 2}, WaterfallCase{28, 3},
                                           WaterfallCase{7294, 521}, WaterfallCase{8000, 521}));

TEST_F(RecordingPicturesTest, TheSecondColumnOfTwentyRecordsRepeatsRecordNineteenEightTimes) {
  const auto records = MakeRecords(20, Varied);
  PaintWaterfall(*state, FileBytesOf(records), image);
  for (int r = 0; r < kRowCount; ++r) {
    float sum = 0.0f;
    for (int i = 14; i < 20; ++i) sum += Varied(i, r);
    sum += 8.0f * Varied(19, r);
    EXPECT_NEAR(state->SpectrumRow[r], sum / 14.0f, 1e-3f) << "row " << r;
  }
}

struct HellCase {
  int records;
  int band;
};

class BandHellTest : public RecordingPicturesTest,
                     public ::testing::WithParamInterface<HellCase> {};

// Read k paints column k / 14 at HellRow 13 - k % 14, in ten strips of the band's rows printed
// twice; the read past the end paints the last record once more, and then the picture stops.
TEST_P(BandHellTest, EachReadIsOnePixelRowOfTheBandsTenStrips) {
  const auto [count, band] = GetParam();
  const auto records = MakeRecords(count, Varied);
  PaintBandHell(*state, FileBytesOf(records), band, image);

  const int reads = std::min(count + 1, 7294);
  std::vector<std::vector<bool>> painted(kWidth, std::vector<bool>(kHeight, false));
  int wrong = 0;
  for (int k = 0; k < reads; ++k) {
    const int x = k / kHellCellHeight;
    const int hellRow = kHellCellHeight - 1 - k % kHellCellHeight;
    const auto& record = records[static_cast<std::size_t>(RecordOfRead(k, count))];
    for (int strip = 0; strip < kRowsPerBand; ++strip) {
      const Rgb expected = ShadeOf(*state, record[10 * (band - 1) + 1 + strip]);
      for (int copy = 0; copy < 2; ++copy) {
        const int y = kHellChannelHeight * strip + hellRow + copy * kHellCellHeight;
        painted[x][y] = true;
        if (image.Pixel(x, y) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "read " << k << " strip " << strip << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      if (!painted[x][y]) {
        ASSERT_EQ(image.Pixel(x, y), kWhite) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(state->HellRow, kHellCellHeight - 1 - reads % kHellCellHeight);
}

INSTANTIATE_TEST_SUITE_P(Recordings, BandHellTest,
                         ::testing::Values(HellCase{20, 13}, HellCase{20, 1}, HellCase{28, 25},
                                           HellCase{7294, 13}, HellCase{7294, 1},
                                           HellCase{7294, 25}));

TEST_F(RecordingPicturesTest, TwentyRecordsEndWithRecordNineteenAgainAtRowSevenOfColumnOne) {
  const auto records = MakeRecords(20, Varied);
  PaintBandHell(*state, FileBytesOf(records), 13, image);
  // Band 13 is spectrum rows 121..130; its first strip shows row 121.
  EXPECT_EQ(image.Pixel(1, 8), ShadeOf(*state, Varied(19, 121)));
  EXPECT_EQ(image.Pixel(1, 7), ShadeOf(*state, Varied(19, 121)));
  EXPECT_EQ(image.Pixel(1, 6), kWhite);
  EXPECT_EQ(image.Pixel(0, 0), ShadeOf(*state, Varied(13, 121)));
  EXPECT_EQ(state->HellRow, 6);
}

// Values a recording made elsewhere may hold get the shades of the live display: not a number
// is white, so damage never looks like a signal; infinities and sums beyond the float range
// are black or white by their sign.
TEST_F(RecordingPicturesTest, ValuesThatAreNotOrdinaryNumbersShadeAsOnTheLiveDisplay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    int row;
    float value;
    Rgb shade;
  };
  const Row rows[] = {{5, nan, kWhite},
                      {6, inf, kBlack},
                      {7, 3e38f, kBlack},
                      {8, -inf, kWhite},
                      {9, -3e38f, kWhite}};
  const auto records = MakeRecords(14, [&](int, int r) {
    for (const Row& row : rows) {
      if (row.row == r) return row.value;
    }
    return 0.0f;
  });
  const auto bytes = FileBytesOf(records);
  PaintWaterfall(*state, bytes, image);
  for (const Row& row : rows) EXPECT_EQ(image.Pixel(0, WaterfallY(row.row)), row.shade) << row.row;
  // Band 1 is rows 1..10: strips 4..8 show rows 5..9.
  PaintBandHell(*state, bytes, 1, image);
  for (const Row& row : rows)
    EXPECT_EQ(image.Pixel(0, 28 * (row.row - 1) + 13), row.shade) << row.row;
}

TEST(RecordReader, APartRecordAtTheEndReplacesOnlyTheBytesItHas) {
  const auto records =
      MakeRecords(3, [](int i, int r) { return static_cast<float>(i * 1000 + r); });
  auto bytes = FileBytesOf(records);
  bytes.resize(2 * 1024 + 5);  // record 2: its first value and one byte of the second
  RecordReader reader(bytes);
  SpectrumRowArray buffer{};
  ASSERT_TRUE(reader.ReadNext(buffer));
  ASSERT_TRUE(reader.ReadNext(buffer));
  EXPECT_EQ(buffer, records[1]);
  ASSERT_TRUE(reader.ReadNext(buffer));
  EXPECT_EQ(buffer[0], records[2][0]);
  const auto low = std::bit_cast<std::uint32_t>(records[2][1]) & 0xFFu;
  const auto high = std::bit_cast<std::uint32_t>(records[1][1]) & ~0xFFu;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(buffer[1]), high | low);
  for (int r = 2; r < kRowCount; ++r) EXPECT_EQ(buffer[r], records[1][r]) << r;
  const SpectrumRowArray before = buffer;
  EXPECT_FALSE(reader.ReadNext(buffer));
  EXPECT_EQ(buffer, before) << "a read at the end leaves the buffer as it was";
}

}  // namespace
}  // namespace tarnwick
