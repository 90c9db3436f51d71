// The unattended pictures: both surfaces saved whole, named by the UTC time of the grab.
#include "ui/picture_grabber.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>
#include <string>

#include "fakes/fake_station.h"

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

// 2026-12-15 20:21:09 UTC.
constexpr std::time_t kGrabTime = 1797366069;

TEST(PictureGrabber, SavesBothPicturesPixelForPixelUnderTheirUtcNames) {
  TempFolder folder;
  PixelSurface hell(521, 280);
  PixelSurface strip(30, 256);
  hell.SetPixel(0, 0, kRed);
  hell.SetPixel(520, 279, kBlack);
  strip.SetPixel(29, 100, Rgb{1, 2, 3});
  PictureGrabber grabber(folder.Path(), hell, strip, [] { return kGrabTime; });
  ASSERT_TRUE(grabber.GrabNow()) << grabber.Error();

  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202109Z-hell.png", "20261215T202109Z-spectrum.png"}))
      << "nothing else, no temporary file left behind";
  const struct {
    const char* name;
    const PixelSurface& surface;
  } pictures[] = {{"20261215T202109Z-hell.png", hell}, {"20261215T202109Z-spectrum.png", strip}};
  for (const auto& p : pictures) {
    const QImage image(QString::fromStdString((folder.Path() / p.name).string()));
    ASSERT_EQ(image.size(), QSize(p.surface.Width(), p.surface.Height())) << p.name;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const Rgb want = p.surface.Pixel(x, y);
        differing += image.pixelColor(x, y) == QColor(want.red, want.green, want.blue) ? 0 : 1;
      }
    }
    EXPECT_EQ(differing, 0) << p.name;
  }
}

TEST(PictureGrabber, AFolderThatCannotTakeThePicturesIsReportedAndLeftClean) {
  TempFolder folder;
  PixelSurface hell(521, 280);
  PixelSurface strip(30, 256);
  PictureGrabber missing(folder.Path() / "gone", hell, strip, [] { return kGrabTime; });
  EXPECT_FALSE(missing.GrabNow());
  EXPECT_NE(missing.Error().find("20261215T202109Z-hell.png"), std::string::npos)
      << missing.Error();

  // A folder already holding a directory under the spectrum's name: the Hell picture is
  // written, the spectrum fails, and no half-written file is left.
  std::filesystem::create_directory(folder.Path() / "20261215T202109Z-spectrum.png");
  PictureGrabber blocked(folder.Path(), hell, strip, [] { return kGrabTime; });
  EXPECT_FALSE(blocked.GrabNow());
  EXPECT_NE(blocked.Error().find("spectrum"), std::string::npos) << blocked.Error();
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202109Z-hell.png", "20261215T202109Z-spectrum.png"}));
}

}  // namespace
}  // namespace tarnwick
