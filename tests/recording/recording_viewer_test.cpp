// SPDX-License-Identifier: GPL-3.0-or-later
// The recording view on the real station with fake devices: opening and leaving it, the
// receiver standing still meanwhile, and a recording that runs while the view is shown.
#include "recording/recording_viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "fakes/fake_station.h"
#include "fakes/file_nodes.h"
#include "receiver/test_signals.h"
#include "recording/offline_view.h"
#include "recording_test_support.h"

namespace tarnwick {
namespace {

using C = Component;

bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Data(), b.Data(), sizeof(std::uint32_t) * a.Width() * a.Height()) == 0;
}

class RecordingViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { s.Start(); }
  void Pass() {
    s.capture.Finish(testing::BlockAt(noise, next++ % 8));
    if (s.controls.IsEnabled(C::Timer2)) s.station->Timer2Timer();
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) Pass();
  }
  std::filesystem::path Store() const { return s.folder.Path() / "store.dat"; }
  std::size_t RecordsInStore() const { return std::filesystem::file_size(Store()) / 1024; }
  const PixelSurface& Image1() { return s.station->View().Image1(); }
  // A picture of the file as it stands, by the command-line tool's way, on a fresh image.
  PixelSurface PictureOfStore(RecordingPicture kind, int band = 13) {
    OfflineViewResult r =
        RenderRecordingView(Store(), kind, band, s.controls.Position(C::TrackBar1), 0);
    EXPECT_TRUE(r.picture) << r.error;
    return r.picture ? *r.picture : PixelSurface(1, 1);
  }
  PixelSurface WaterfallOfStore() { return PictureOfStore(RecordingPicture::Waterfall); }
  // A recording of `passes` blocks, ended.
  void Record(int passes) {
    s.station->Button8Click();
    Passes(passes);
    s.station->Button9Click();
  }

  const std::vector<std::int16_t> noise = testing::NoisyTone(8 * kBlockLength, 11);
  int next = 0;
  testing::FakeStation s{"G4ABC NONE"};
};

TEST_F(RecordingViewerTest, WithoutARecordingPlayRecordingOnlyWarns) {
  std::vector<std::pair<bool, bool>> before;
  for (int c = 0; c < kComponentCount; ++c) {
    before.emplace_back(s.controls.IsVisible(Component(c)), s.controls.IsEnabled(Component(c)));
  }
  s.station->PlayRecording1Click();
  ASSERT_EQ(s.controls.Boxes().size(), 1u);
  EXPECT_EQ(s.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
  EXPECT_EQ(s.controls.Boxes()[0].text, "No Recording Available");
  for (int c = 0; c < kComponentCount; ++c) {
    EXPECT_EQ(
        before[static_cast<std::size_t>(c)],
        std::make_pair(s.controls.IsVisible(Component(c)), s.controls.IsEnabled(Component(c))))
        << NameOf(Component(c));
  }
  EXPECT_TRUE(s.State().LiveViewActive);
  EXPECT_TRUE(s.capture.IsCapturing());
}

TEST_F(RecordingViewerTest, TheReceiverStandsStillInTheViewAndResumesOnAWhitePage) {
  s.station->Button8Click();
  Passes(30);
  s.station->Button9Click();

  s.station->PlayRecording1Click();
  EXPECT_FALSE(s.capture.IsCapturing());
  EXPECT_FALSE(s.controls.IsEnabled(C::Timer2));
  EXPECT_EQ(s.State().ViewBand, 13);
  EXPECT_EQ(s.controls.Text(C::Edit3), "13");
  EXPECT_EQ(s.controls.Caption(C::Form1), "View Recording");

  s.station->Button12Click();
  EXPECT_FALSE(s.controls.IsVisible(C::Panel3));
  EXPECT_FALSE(s.controls.IsVisible(C::Panel4));
  EXPECT_EQ(s.controls.Repaints(C::Panel3), 1);
  const PixelSurface band13 = Image1();

  // Another band is chosen: its number shows, the picture waits for "Tarnwick".
  s.controls.SetPosition(C::TrackBar2, 7);
  s.station->TrackBar2Change();
  EXPECT_EQ(s.controls.Text(C::Edit3), "7");
  EXPECT_EQ(s.State().ViewBand, 7);
  EXPECT_TRUE(SamePixels(Image1(), band13));
  s.station->Button12Click();
  EXPECT_FALSE(SamePixels(Image1(), band13));

  s.station->Button11Click();
  EXPECT_TRUE(s.controls.IsVisible(C::Panel4));
  EXPECT_TRUE(SamePixels(Image1(), WaterfallOfStore()));

  s.station->Button10Click();
  EXPECT_TRUE(s.State().LiveViewActive);
  EXPECT_TRUE(s.capture.IsCapturing());
  EXPECT_TRUE(s.controls.IsEnabled(C::Timer2));
  EXPECT_FALSE(s.controls.IsVisible(C::Panel4));
  EXPECT_EQ(s.controls.Caption(C::Form1), "Halvaren Tarnwick Program");
  EXPECT_TRUE(SamePixels(s.station->Receive().Image2(), PixelSurface(521, 280)));
  const int hellRow = s.State().HellRow;
  Pass();
  EXPECT_EQ(s.State().HellRow, hellRow == 0 ? 13 : hellRow - 1) << "receiving goes on";
  EXPECT_TRUE(s.controls.Boxes().empty());
}

// A recording that is there but cannot be read: the operator is told, the view opens, and its
// pictures have no records, so the waterfall is one column of the empty read buffer (white
// under its band markers) and the Hell picture one pixel row. Something that is no regular
// file is not even opened: a FIFO's writer would take the opening for a reader come.
TEST_F(RecordingViewerTest, ARecordingThatCannotBeReadIsReportedAndShowsNothing) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    testing::FakeStation st{"G4ABC NONE"};
    st.Start();
    const auto store = st.folder.Path() / "store.dat";
    std::optional<testing::OpenWatch> watch;
    if (fifo) {
      ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
      watch.emplace(store);
    } else {
      std::filesystem::create_directory(store);
    }
    st.station->PlayRecording1Click();
    ASSERT_EQ(st.controls.Boxes().size(), 1u);
    EXPECT_EQ(st.controls.Boxes()[0].text, "Cannot read store.dat: it is not a regular file");
    EXPECT_FALSE(st.State().LiveViewActive);
    st.station->Button11Click();
    const PixelSurface& image = st.station->View().Image1();
    EXPECT_EQ(image.Pixel(0, 0), kWhite);
    EXPECT_EQ(image.Pixel(0, 1), (Rgb{0, 128, 0}));
    EXPECT_EQ(image.Pixel(1, 1), kWhite) << "one column only";
    st.station->Button10Click();
    EXPECT_TRUE(st.capture.IsCapturing());
    if (watch) {
      EXPECT_EQ(watch->Opens(), 0) << "never opened";
    }
  }
}

// Each picture is painted on a white image: after a longer recording was viewed, a shorter
// one used to show the longer one's columns past its own end.
TEST_F(RecordingViewerTest, APictureOfAShorterRecordingShowsNothingOfTheLongerOneBefore) {
  Record(60);
  s.station->PlayRecording1Click();
  s.station->Button11Click();
  s.station->Button12Click();
  s.station->Button10Click();

  Record(16);
  s.station->PlayRecording1Click();
  s.station->Button11Click();
  EXPECT_TRUE(SamePixels(Image1(), WaterfallOfStore()));
  EXPECT_EQ(Image1().Pixel(3, 1), kWhite) << "past the second column";
  s.station->Button12Click();
  EXPECT_TRUE(SamePixels(Image1(), PictureOfStore(RecordingPicture::BandHell)));
  s.station->Button10Click();
  EXPECT_TRUE(s.controls.Boxes().empty());
}

// The view opened in the middle of a recording shows what has been recorded so far; the
// recording goes on when the live view returns, in the same file.
TEST_F(RecordingViewerTest, ARecordingRunningUnderTheViewGoesOnAfterIt) {
  s.station->Button8Click();
  Passes(20);
  s.station->PlayRecording1Click();
  s.station->Button11Click();
  EXPECT_TRUE(SamePixels(Image1(), WaterfallOfStore()));
  EXPECT_EQ(RecordsInStore(), 20u);
  s.station->Button10Click();
  EXPECT_TRUE(s.State().RecordingActive);
  Passes(8);
  EXPECT_EQ(s.State().RecordCount, static_cast<int>(RecordsInStore()));
  EXPECT_GE(RecordsInStore(), 28u);
  s.station->Button9Click();
  EXPECT_TRUE(s.controls.Boxes().empty());
}

// A scheduled start that falls in the view: the old recording stays on view until the new one
// has its first record, after the live view returns; a stop that follows in the view leaves
// an empty recording, as a recording of no blocks is.
TEST_F(RecordingViewerTest, ARecordingStartedInTheViewReplacesTheOldOneWithItsFirstRecord) {
  s.station->Button8Click();
  Passes(15);
  s.station->Button9Click();

  s.station->PlayRecording1Click();
  s.station->StartRecording();
  EXPECT_TRUE(s.State().RecordingActive);
  EXPECT_EQ(RecordsInStore(), 15u);
  s.station->Button11Click();
  EXPECT_TRUE(SamePixels(Image1(), WaterfallOfStore()));
  s.station->Button10Click();
  EXPECT_EQ(RecordsInStore(), 15u);
  Passes(1);
  EXPECT_EQ(RecordsInStore(), 1u);
  s.station->StopRecording();

  s.station->PlayRecording1Click();
  s.station->StartRecording();
  s.station->StopRecording();
  EXPECT_FALSE(s.State().RecordingActive);
  EXPECT_EQ(RecordsInStore(), 0u);
  s.station->Button10Click();
  EXPECT_TRUE(s.controls.Boxes().empty());
}

}  // namespace
}  // namespace tarnwick
