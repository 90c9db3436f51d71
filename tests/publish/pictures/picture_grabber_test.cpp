// SPDX-License-Identifier: GPL-3.0-or-later
// The published pictures: the Hell display and the waterfall of its band, each under its UTC
// name and a fixed latest name, whole; the waterfall painted from the rows the station
// records; a caption and scales beside a picture left exact; the pixels taken apart from
// their encoding.
#include "publish/pictures/picture_grabber.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "fakes/fake_station.h"
#include "publish/grabs/band_waterfall.h"
#include "publish/grabs/grab_names.h"
#include "publish/grabs/line_history.h"
#include "publish/grabs/line_waterfall.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/deep_hell_display.h"
#include "receiver/hell_text_signal.h"
#include "receiver/qrss_view.h"
#include "receiver/shading.h"
#include "receiver/test_signals.h"
#include "recording/recording_test_support.h"
#include "transmitter/air_path.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

QImage Load(const std::filesystem::path& path) {
  return QImage(QString::fromStdString(path.string()));
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How many pixels of `image` in the area at (left, top) differ from `surface`.
int DifferingPixels(const QImage& image, int left, int top, const PixelSurface& surface) {
  int differing = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const Rgb want = surface.Pixel(x, y);
      differing +=
          image.pixelColor(left + x, top + y) == QColor(want.red, want.green, want.blue) ? 0 : 1;
    }
  }
  return differing;
}

// The same for the Hell display, whose channels the picture stands the other way up (the
// highest at the top), each channel's rows as the display holds them; or for the deep view's
// page, turned over line by line (`strip` its 14 rows).
int DifferingHellPixels(const QImage& image, const PixelSurface& hell,
                        int strip = kHellChannelHeight) {
  int differing = 0;
  const int strips = hell.Height() / strip;
  for (int y = 0; y < hell.Height(); ++y) {
    const int shownY = strip * (strips - 1 - y / strip) + y % strip;
    for (int x = 0; x < hell.Width(); ++x) {
      const Rgb want = hell.Pixel(x, y);
      differing += image.pixelColor(kGrabAreaLeft + x, kGrabAreaTop + shownY) ==
                           QColor(want.red, want.green, want.blue)
                       ? 0
                       : 1;
    }
  }
  return differing;
}

// Whether the rectangle holds anything but white: writing.
bool Written(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    }
  }
  return false;
}

// One grab as the station makes it: the pixels taken, encoded, saved.
struct Grabbed {
  GrabPictures pictures;
  std::string error;
};
Grabbed GrabInto(PictureGrabber& grabber, GrabSaver& saver, const GrabPeriod& period) {
  const GrabJob job = grabber.Take(period);
  Grabbed grabbed{job.encode(), {}};
  grabbed.error = saver.Save(job.named, grabbed.pictures);
  return grabbed;
}

std::string PngOf(const Grabbed& grabbed, std::string_view what) {
  for (const GrabPicture& picture : grabbed.pictures) {
    if (picture.what == what) return *picture.png;
  }
  return {};
}

// 2026-12-15 20:21:09 UTC.
constexpr std::time_t kGrabTime = 1797366069;

// The grab period of `minutes` that starts at `start`.
GrabPeriod PeriodFrom(std::time_t start, double minutes = 10.0) {
  return GrabPeriod{static_cast<double>(start), static_cast<double>(start) + minutes * 60.0};
}

// A station's state for the grabber: its callsign, its sliders where they start.
struct GrabState {
  GrabState() {
    state->Callsign = "G4ABC";
    for (int l = 0; l < 256; ++l) {
      state->GrayPalette[static_cast<std::size_t>(l)] = Rgb{
          static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l)};
    }
    state->DisplayGain = 0.005f;
  }
  std::unique_ptr<StationState> state = std::make_unique<StationState>();
};

TEST(PictureGrabber, SavesEachPictureUnderItsUtcNameAndTheLatestNameWithTheHellDisplayExact) {
  TempFolder folder;
  GrabState g;
  PixelSurface hell(521, 280);
  hell.SetPixel(0, 0, kRed);
  hell.SetPixel(520, 279, kBlack);
  hell.SetPixel(200, 100, Rgb{1, 2, 3});
  BandHistory band(100, 1);
  PictureGrabber grabber(hell, band, *g.state);
  GrabSaver saver(folder.Path(), 0.0);
  const Grabbed grabbed = GrabInto(grabber, saver, PeriodFrom(kGrabTime));
  ASSERT_EQ(grabbed.error, "");

  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202109Z-hell.png", "20261215T202109Z-waterfall.png",
                                   "latest-hell.png", "latest-waterfall.png"}))
      << "nothing else, no temporary file left behind";
  const QImage image = Load(folder.Path() / "20261215T202109Z-hell.png");
  ASSERT_EQ(image.size(), QSize(kGrabAreaLeft + 521 + kGrabRightMargin, kGrabAreaTop + 280));
  EXPECT_EQ(DifferingHellPixels(image, hell), 0);
  // Channel 0, the lowest, at the bottom; channel 9 at the top.
  EXPECT_EQ(image.pixel(kGrabAreaLeft, kGrabAreaTop + 9 * kHellChannelHeight), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(kGrabAreaLeft + 520, kGrabAreaTop + kHellChannelHeight - 1), qRgb(0, 0, 0));

  // The latest names hold the same pictures, and so does what the page is given.
  for (const char* what : {"hell", "waterfall"}) {
    const std::string stamped = FileBytes(folder.Path() / GrabFileName(kGrabTime, what));
    EXPECT_EQ(FileBytes(folder.Path() / LatestFileName(what)), stamped) << what;
    EXPECT_EQ(PngOf(grabbed, what), stamped) << what;
  }
}

// The waterfall is the band of the recording's own rows: run the station on fakes, recording
// what it hears while the grabber's history listens to the same passes, and compare each
// column of the picture with the shades of the recorded rows.
TEST(PictureGrabber, TheWaterfallsColumnsAreTheRecordedRowsShadedOverThePeriod) {
  testing::FakeStation st;
  st.Start();
  BandHistory band = BandHistory::ForPeriod(1.0);
  double heard = static_cast<double>(kGrabTime) - 200.0;
  st.station->WatchSpectrum([&](const SpectrumRowArray& rows) { band.Add(rows, heard); });

  // Blocks heard long before the grab's minute: not in the picture.
  for (int b = 0; b < 20; ++b) ASSERT_TRUE(st.CaptureOneBlock(testing::ToneBlock(1000.0, 3000, b)));
  // Then a recording, of a tone gliding through the band over 120 blocks (about 45 s).
  heard = static_cast<double>(kGrabTime) - 50.0;
  st.station->Button8Click();
  constexpr int kBlocks = 120;
  for (int b = 0; b < kBlocks; ++b) {
    const double hz = 965.0 + 60.0 * b / kBlocks;
    ASSERT_TRUE(st.CaptureOneBlock(testing::ToneBlock(hz, 2000 + 40 * b, 20 + b)));
    heard += 4096.0 / 11025.0;
  }
  st.station->Button9Click();
  const std::vector<SpectrumRowArray> records =
      testing::RecordsOfFile(st.folder.Path() / "store.dat");
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kBlocks));

  TempFolder grabs;
  PixelSurface hell(521, 280);
  PictureGrabber grabber(hell, band, st.State());
  GrabSaver saver(grabs.Path(), 0.0);
  ASSERT_EQ(GrabInto(grabber, saver, PeriodFrom(kGrabTime - 60, 1.0)).error, "");
  const QImage image = Load(grabs.Path() / "latest-waterfall.png");
  ASSERT_FALSE(image.isNull());
  ASSERT_GE(image.width(), kGrabAreaLeft + kBlocks);
  ASSERT_EQ(image.height(), kGrabAreaTop + kWaterfallHeight + kGrabTimeScaleHeight);
  ASSERT_EQ(image.width(),
            kGrabAreaLeft + std::max(kBlocks, kGrabMinimumWaterfallWidth) + kGrabRightMargin)
      << "the columns of the period and no others";

  int differing = 0;
  for (int x = 0; x < kBlocks; ++x) {
    for (int y = 0; y < kWaterfallHeight; ++y) {
      const int row = BandHistory::kFirstRow + BandHistory::kRows - 1 - y / kWaterfallRowHeight;
      const Rgb want = ShadeOf(st.State(), records[static_cast<std::size_t>(x)][row]);
      differing += image.pixelColor(kGrabAreaLeft + x, kGrabAreaTop + y) ==
                           QColor(want.red, want.green, want.blue)
                       ? 0
                       : 1;
    }
  }
  EXPECT_EQ(differing, 0);
  // And nothing after the period's last column: the rest of the area is white.
  EXPECT_FALSE(Written(
      image, QRect(kGrabAreaLeft + kBlocks, kGrabAreaTop,
                   image.width() - kGrabRightMargin - kGrabAreaLeft - kBlocks, kWaterfallHeight)));
  // The tone glides up: dark near the bottom at the start and near the top at the end.
  const auto darkest = [&](int x) {
    int best = 0;
    for (int y = 0; y < kWaterfallHeight; ++y) {
      if (qGray(image.pixel(kGrabAreaLeft + x, kGrabAreaTop + y)) <
          qGray(image.pixel(kGrabAreaLeft + x, kGrabAreaTop + best))) {
        best = y;
      }
    }
    return best;
  };
  EXPECT_GT(darkest(10), darkest(kBlocks - 10));
}

// The writing beside the pictures: a caption line that says whose and when, and scales in
// audio hertz or, with the dial known, in radio frequency. The pictures themselves stay exact.
TEST(PictureGrabber, CaptionsAndScalesAreWrittenBesideThePicturesLeftExact) {
  PixelSurface hell(521, 280);
  hell.SetPixel(260, 140, kBlack);
  PixelSurface waterfall(300, kWaterfallHeight);
  for (int x = 0; x < 300; x += 3) waterfall.SetPixel(x, x % kWaterfallHeight, kBlack);
  BandHistory band(300, 1);
  const SpectrumRowArray rows{};
  for (int i = 0; i < 300; ++i) band.Add(rows, 1797366000.0 + i);

  struct Variant {
    std::string callsign;
    double dial;
  };
  const Variant variants[] = {{"G4ABC", 0.0}, {"DL1XYZ", 0.0}, {"G4ABC", 10138700.0}};
  std::vector<QImage> hellImages;
  std::vector<QImage> waterfallImages;
  for (const Variant& v : variants) {
    hellImages.push_back(HellGrabImage(
        hell, GrabCaption(v.callsign, {}, Tuning{v.dial}, "Hell", 1797363000.0, 1797366300.0),
        HellChannelMarks(Tuning{v.dial})));
    waterfallImages.push_back(WaterfallGrabImage(
        waterfall,
        GrabCaption(v.callsign, {}, Tuning{v.dial}, "waterfall", 1797366000.0, 1797366300.0),
        WaterfallFrequencyMarks(Tuning{v.dial}), WaterfallTimeMarks(band, 0, 64)));
  }
  const QRect caption(0, 0, kGrabAreaLeft + 300, kGrabCaptionHeight);
  const QRect scale(0, kGrabAreaTop, kGrabAreaLeft, kWaterfallHeight);
  for (std::size_t v = 0; v < std::size(variants); ++v) {
    SCOPED_TRACE(variants[v].callsign + " " + std::to_string(variants[v].dial));
    for (const QImage* image : {&hellImages[v], &waterfallImages[v]}) {
      EXPECT_TRUE(Written(*image, caption));
      EXPECT_TRUE(Written(*image, scale));
    }
    EXPECT_EQ(DifferingHellPixels(hellImages[v], hell), 0);
    EXPECT_EQ(DifferingPixels(waterfallImages[v], kGrabAreaLeft, kGrabAreaTop, waterfall), 0);
    EXPECT_TRUE(Written(waterfallImages[v], QRect(kGrabAreaLeft, kGrabAreaTop + kWaterfallHeight,
                                                  300, kGrabTimeScaleHeight)))
        << "the time scale";
  }
  // Another callsign writes another caption; the dial writes other scales.
  EXPECT_NE(hellImages[0].copy(caption), hellImages[1].copy(caption));
  EXPECT_EQ(hellImages[0].copy(scale), hellImages[1].copy(scale));
  EXPECT_NE(hellImages[0].copy(scale), hellImages[2].copy(scale));
  EXPECT_NE(waterfallImages[0].copy(scale), waterfallImages[2].copy(scale));
}

// A page or an uploader polls the latest names while the station grabs: every time it finds a
// file there it is a whole picture, never half of one or an empty one.
TEST(PictureGrabber, TheLatestNamesAreReplacedWhole) {
  TempFolder folder;
  GrabState g;
  PixelSurface hell(521, 280);
  BandHistory band = BandHistory::ForPeriod(10.0);
  SpectrumRowArray rows{};
  std::time_t when = kGrabTime;
  PictureGrabber grabber(hell, band, *g.state);
  GrabSaver saver(folder.Path(), 0.0);
  ASSERT_EQ(GrabInto(grabber, saver, PeriodFrom(when)).error, "");

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> broken{0};
  std::thread reader([&] {
    while (!done) {
      for (const char* name : {"latest-hell.png", "latest-waterfall.png"}) {
        const std::string bytes = FileBytes(folder.Path() / name);
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                static_cast<int>(bytes.size()), "PNG") ||
            image.height() < 280) {
          ++broken;
        }
        ++reads;
      }
    }
  });
  for (int k = 0; k < 60; ++k) {
    // Each grab differs from the last: a new column and a new minute in the caption.
    rows[static_cast<std::size_t>(120 + k % 10)] = 1e5f;
    band.Add(rows, static_cast<double>(when));
    hell.SetPixel(k, k, kBlack);
    when += 60;
    ASSERT_EQ(GrabInto(grabber, saver, PeriodFrom(when - 600)).error, "");
  }
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(broken.load(), 0) << "of " << reads.load() << " reads";
}

// The window's thread takes the pixels and nothing more: what the job encodes later is the
// pictures as they stood when taken, whatever the station paints meanwhile.
TEST(PictureGrabber, TheJobHoldsThePicturesAsTheyStoodWhenTaken) {
  GrabState g;
  PixelSurface hell(521, 280);
  BandHistory band(10, 1);
  PictureGrabber grabber(hell, band, *g.state);
  const GrabJob taken = grabber.Take(PeriodFrom(kGrabTime - 600));
  EXPECT_EQ(taken.when, kGrabTime);
  EXPECT_EQ(taken.named, kGrabTime - 600);
  hell.SetPixel(300, 200, kBlack);
  g.state->Callsign = "DL1XYZ";
  const GrabJob later = grabber.Take(PeriodFrom(kGrabTime));

  const GrabPictures before = taken.encode();
  const GrabPictures after = later.encode();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NE(*before[k].png, *after[k].png) << before[k].what;
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(before[0].png->data()),
                                 static_cast<int>(before[0].png->size()), "PNG"));
  EXPECT_EQ(image.pixel(kGrabAreaLeft + 300, kGrabAreaTop + 200), qRgb(255, 255, 255));
}

// The mean grey of `rows` (picture rows of the waterfall) over its first `columns` columns.
double MeanGrey(const QImage& image, int firstRow, int lastRow, int columns) {
  double sum = 0.0;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < columns; ++x)
      sum += qGray(image.pixel(kGrabAreaLeft + x, kGrabAreaTop + y));
  }
  return sum / ((lastRow - firstRow + 1) * columns);
}

// The station as it grabs: the deep view run for the grabs, its lines kept block by block.
struct GrabbingStation {
  explicit GrabbingStation(bool qrssLines) {
    st.Start();
    st.station->RunDeepViewAlways();
    if (qrssLines) qrss = std::make_unique<QrssView>();
    lines = std::make_unique<LineHistory>(
        LineHistory::ForPeriod(qrss ? kQrssLineCount : kDeepLineCount, 10.0));
    band = std::make_unique<BandHistory>(BandHistory::ForPeriod(10.0));
    st.station->WatchBlock([this](const AudioBlock& block) {
      if (qrss) {
        lines->Add(qrss->Analyse(block), heard);
      } else {
        lines->Add(st.station->Receive().Deep().View().Lines(), heard);
      }
    });
    st.station->WatchSpectrum([this](const SpectrumRowArray& rows) { band->Add(rows, heard); });
  }
  // `blocks` of a steady tone at `hz`, `snrDb` over white noise of `noiseDb` in 2500 Hz.
  void Hear(double hz, double snrDb, double noiseDb, int blocks) {
    AirPath air(testing::LevelForSnr2500(snrDb, noiseDb), noiseDb, 5);
    for (int b = 0; b < blocks; ++b) {
      AudioBlock block = testing::ToneBlock(hz, 30000.0, b);
      air.Apply(block);
      ASSERT_TRUE(st.CaptureOneBlock(block));
      heard += kBlockLength / double{kSampleRate};
    }
  }
  PictureGrabber Grabber() {
    PictureGrabber grabber(st.station->Receive().Image2(), *band, st.State());
    grabber.AddDeep(st.station->Receive().Deep().Page());
    grabber.UseFineWaterfall(qrss ? QrssViewWaterfall(*lines) : DeepViewWaterfall(*lines));
    return grabber;
  }

  testing::FakeStation st;
  std::unique_ptr<QrssView> qrss;
  std::unique_ptr<LineHistory> lines;
  std::unique_ptr<BandHistory> band;
  // The blocks are heard from the start of the grab period on.
  double heard = static_cast<double>(kGrabTime) + 1.0;
};

// A grab of a quiet band: a carrier 5 dB under the noise in 2500 Hz, at an input of −50 dBFS
// (a receiver turned down for the night) and of −15 dBFS. The station's own waterfall, shaded
// by the sliders where they start, is a white page at the one and grey snow at the other; the
// grab's, in the deep view's lines and its own grey scale, shows the carrier black on light
// noise at both. And the deep view's page goes out beside the Hell display, pixel for pixel,
// under names of its own.
class QuietBand : public ::testing::TestWithParam<double> {};

TEST_P(QuietBand, TheGrabShowsItInTheDeepViewsLinesAndCarriesTheDeepView) {
  const double noiseDb = GetParam();
  GrabbingStation g(false);
  const double hz = DeepLineHz(46);
  g.Hear(hz, -5.0, noiseDb, 200);
  TempFolder folder;
  GrabSaver saver(folder.Path(), 0.0);
  PictureGrabber grabber = g.Grabber();
  const Grabbed grabbed = GrabInto(grabber, saver, PeriodFrom(kGrabTime));
  ASSERT_EQ(grabbed.error, "");
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202109Z-hell.png", "20261215T202109Z-waterfall.png",
                                   "20261215T202109Z-deep.png", "latest-hell.png",
                                   "latest-waterfall.png", "latest-deep.png"}));

  const PixelSurface& page = g.st.station->Receive().Deep().Page();
  const QImage deep = Load(folder.Path() / "latest-deep.png");
  ASSERT_EQ(deep.size(), QSize(kGrabAreaLeft + 521 + kGrabRightMargin, kGrabAreaTop + 1120));
  EXPECT_EQ(DifferingHellPixels(deep, page, kDeepCellHeight), 0);
  EXPECT_TRUE(Written(deep, QRect(0, kGrabAreaTop, kGrabAreaLeft, 1120))) << "its line scale";

  const QImage waterfall = Load(folder.Path() / "latest-waterfall.png");
  ASSERT_EQ(waterfall.height(), kGrabAreaTop + kWaterfallHeight + kGrabTimeScaleHeight);
  const int toneRow = static_cast<int>(WaterfallY(hz));
  EXPECT_LT(MeanGrey(waterfall, toneRow - 1, toneRow + 1, 190), 60.0) << "the carrier";
  const double noise = MeanGrey(waterfall, toneRow + 40, toneRow + 80, 190);
  EXPECT_GT(noise, 190.0) << "light noise";
  EXPECT_LT(noise, 254.0) << "not a white page: the noise shows";

  // The same blocks in the station's own waterfall.
  PixelSurface own(g.band->Count(), kWaterfallHeight);
  PaintBandWaterfall(g.st.State(), *g.band, 0, own);
  double ownNoise = 0.0;
  double ownTone = 0.0;
  for (int x = 0; x < own.Width(); ++x) {
    for (int y = toneRow + 40; y <= toneRow + 80; ++y) ownNoise += own.Pixel(x, y).green;
    ownTone += own.Pixel(x, toneRow).green;
  }
  ownNoise /= 41.0 * own.Width();
  ownTone /= own.Width();
  if (noiseDb < -30.0) {
    EXPECT_GE(ownNoise, 254.9) << "white";
    EXPECT_GT(ownTone, 240.0) << "and the carrier lost in it";
  } else {
    EXPECT_LT(ownNoise, 190.0) << "snow";
  }
}

INSTANTIATE_TEST_SUITE_P(InputLevels, QuietBand, ::testing::Values(-50.0, -15.0));

// With --grab-qrss the waterfall is the QRSS view's 320 lines, two pixel rows each, under the
// same frequency scale stretched: two weak carriers 0.67 Hz apart, on neighbouring lines of the
// deep view, stand apart with light noise between them.
TEST(PictureGrabber, TheQrssWaterfallShowsEachOfItsLinesAndTellsApartCarriersOneDeepLineApart) {
  GrabbingStation g(true);
  const double low = QrssLineHz(160);
  const double high = QrssLineHz(164);
  AirPath air(testing::LevelForSnr2500(-15.0, -40.0), -40.0, 5);
  for (int b = 0; b < 120; ++b) {
    const AudioBlock a = testing::ToneBlock(low, 30000.0, b);
    const AudioBlock c = testing::ToneBlock(high, 30000.0, b);
    AudioBlock block{};
    for (std::size_t n = 0; n < block.size(); ++n) {
      block[n] = static_cast<std::int16_t>((a[n] + c[n]) / 2);
    }
    air.Apply(block);
    ASSERT_TRUE(g.st.CaptureOneBlock(block));
    g.heard += kBlockLength / double{kSampleRate};
  }
  TempFolder folder;
  GrabSaver saver(folder.Path(), 0.0);
  PictureGrabber grabber = g.Grabber();
  ASSERT_EQ(GrabInto(grabber, saver, PeriodFrom(kGrabTime)).error, "");
  const QImage waterfall = Load(folder.Path() / "latest-waterfall.png");
  constexpr int kHeight = 2 * kQrssLineCount;
  ASSERT_EQ(waterfall.height(), kGrabAreaTop + kHeight + kGrabTimeScaleHeight);
  // The lower of the two rows nearest to the frequency.
  const auto rowOf = [](double hz) {
    int best = 0;
    for (int y = 0; y < kHeight; ++y) {
      if (std::abs(LineWaterfallHz(y, kHeight) - hz) <=
          std::abs(LineWaterfallHz(best, kHeight) - hz)) {
        best = y;
      }
    }
    return best;
  };
  // After the first 16 blocks, whose window still holds the silence before the first.
  const auto grey = [&](int row) {
    double sum = 0.0;
    for (int x = 20; x < 110; ++x) {
      sum += qGray(waterfall.pixel(kGrabAreaLeft + x, kGrabAreaTop + row));
    }
    return sum / 90;
  };
  const int lowRow = rowOf(low);
  const int highRow = rowOf(high);
  EXPECT_EQ(lowRow - highRow, 8) << "two rows a line, the higher frequency higher up";
  for (int row : {lowRow, lowRow - 1, highRow, highRow - 1}) EXPECT_LT(grey(row), 80.0) << row;
  EXPECT_GT(grey(lowRow - 4), 150.0) << "light between them";
}

// With the stack and the 24 hours, a grab makes four pictures; the two that are remade whole
// from the hours before go under their latest names only, and the Hell picture gets its time
// scale and the caption its second line.
TEST(PictureGrabber, TheStackAndTheDayGoUnderTheirLatestNamesOnlyBesideTheTimeScaledHell) {
  TempFolder folder;
  GrabState g;
  PixelSurface hell(521, 280);
  BandHistory band = BandHistory::ForPeriod(1.0);
  BandHistory day = BandHistory::ForPeriod(24 * 60.0);
  WaterfallStack stack(3, 1.0);
  HellColumnTimes times(521);
  SpectrumRowArray rows{};
  const GrabPeriod period = PeriodFrom(kGrabTime - 69, 1.0);  // 20:20:00 to 20:21:00
  for (int b = 0; b < 161; ++b) {
    const double heard = period.start + (b + 1) * 4096.0 / 11025.0;
    rows[static_cast<std::size_t>(BandHistory::kFirstRow + 5)] = b % 20 < 10 ? 1e6f : 0.0f;
    band.Add(rows, heard);
    day.Add(rows, heard);
  }
  // The Hell display heard for the last 20 minutes: a tick every ten.
  for (int b = 0; b < 3230; ++b) {
    times.Add(period.end - 1200.0 + b * 4096.0 / 11025.0,
              kHellCellHeight - 1 - b % kHellCellHeight);
  }
  PictureGrabber grabber(hell, band, *g.state);
  grabber.SetDescription({"IO91WM", "FT-817", "dipole"});
  grabber.AddHellTimes(times);
  grabber.AddStack(stack);
  grabber.AddDay(day);
  GrabSaver saver(folder.Path(), 0.0);
  const Grabbed grabbed = GrabInto(grabber, saver, period);
  ASSERT_EQ(grabbed.error, "");
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202000Z-hell.png", "20261215T202000Z-waterfall.png",
                                   "latest-hell.png", "latest-waterfall.png", "latest-stack.png",
                                   "latest-24h.png"}));
  EXPECT_EQ(stack.Periods(), 1) << "the grab's period went onto the stack";

  const QImage hellImage = Load(folder.Path() / "latest-hell.png");
  ASSERT_EQ(hellImage.height(), kGrabAreaTop + 280 + kGrabTimeScaleHeight);
  EXPECT_TRUE(
      Written(hellImage, QRect(kGrabAreaLeft, kGrabAreaTop + 280, 521, kGrabTimeScaleHeight)))
      << "the Hell picture's time scale";
  EXPECT_TRUE(Written(hellImage, QRect(0, kGrabCaptionLineHeight, 300, kGrabCaptionLineHeight)))
      << "the caption's second line: the receiver and the antenna";
  // The stack of one period is that period: the same columns as its waterfall.
  const QImage waterfall = Load(folder.Path() / "latest-waterfall.png");
  const QImage stacked = Load(folder.Path() / "latest-stack.png");
  ASSERT_FALSE(stacked.isNull());
  const QRect area(kGrabAreaLeft, kGrabAreaTop, 161, kWaterfallHeight);
  EXPECT_EQ(stacked.copy(area), waterfall.copy(area));
  const QImage day24 = Load(folder.Path() / "latest-24h.png");
  ASSERT_FALSE(day24.isNull());
  EXPECT_EQ(day24.height(), waterfall.height());
}

// The page's pictures of the period so far, when the station has just started: the Hell
// display and the waterfall, for the page alone, the stack left as it was, and a caption
// that covers the time heard (none yet), not the display's 45 minutes back from now.
TEST(PictureGrabber, ThePagesPicturesOfThePeriodSoFarAreNotAGrab) {
  GrabState g;
  PixelSurface hell(521, 280);
  hell.FillWhite();
  BandHistory band = BandHistory::ForPeriod(10.0);
  WaterfallStack stack(3, 10.0);
  HellColumnTimes times(521);
  PictureGrabber grabber(hell, band, *g.state);
  grabber.AddHellTimes(times);
  grabber.AddStack(stack);
  const GrabPeriod soFar{kGrabTime - 69.0, static_cast<double>(kGrabTime)};
  GrabJob job = grabber.TakeForPage(soFar);
  EXPECT_TRUE(job.pageOnly);
  EXPECT_EQ(job.when, kGrabTime);
  EXPECT_EQ(stack.Periods(), 0) << "the stack takes whole periods only";
  const GrabPictures pictures = job.encode();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].what, "hell");
  EXPECT_EQ(pictures[1].what, "waterfall");
  QImage shown;
  ASSERT_TRUE(shown.loadFromData(reinterpret_cast<const uchar*>(pictures[0].png->data()),
                                 static_cast<int>(pictures[0].png->size()), "PNG"));
  const std::vector<ScaleMark> noMarks;
  const QImage expected =
      HellGrabImage(hell, GrabCaption("G4ABC", {}, Tuning{}, "Hell", soFar.end, soFar.end),
                    HellChannelMarks(Tuning{}), &noMarks);
  const QRect caption(0, 0, shown.width(), kGrabCaptionHeight);
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32).copy(caption), expected.copy(caption))
      << "the caption says 20:21 to 20:21: nothing heard yet";
}

TEST(PictureGrabber, AFolderThatCannotTakeThePicturesIsReportedWithThePicturesStillMade) {
  TempFolder folder;
  GrabState g;
  PixelSurface hell(521, 280);
  BandHistory band(10, 1);
  PictureGrabber grabber(hell, band, *g.state);
  GrabSaver missing(folder.Path() / "gone", 0.0);
  const Grabbed grabbed = GrabInto(grabber, missing, PeriodFrom(kGrabTime));
  EXPECT_NE(grabbed.error.find("20261215T202109Z-hell.png"), std::string::npos) << grabbed.error;
  EXPECT_FALSE(PngOf(grabbed, "hell").empty()) << "the page still gets its pictures";
}

}  // namespace
}  // namespace tarnwick
