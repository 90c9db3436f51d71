// SPDX-License-Identifier: GPL-3.0-or-later
// The user's guide from the window: the item beside About, and where it finds the guide.
#include "window/user_guide.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>

#include "ui_test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// On the offscreen platform no program opens a document, so the item, once it has found the
// guide, says in a box which file could not be opened: the path it resolved.
TEST(UserGuide, TheItemBesideAboutFindsTheGuide) {
  testing::ShownWindow shown;
  shown.Show();
  const QList<QAction*> items = shown.window.ActionOf(Component::SendFile1)->menu()->actions();
  const auto about = std::find_if(items.begin(), items.end(), [](QAction* item) {
    return item->objectName() == QStringLiteral("About1");
  });
  ASSERT_NE(about, items.end());
  ASSERT_NE(about, items.begin());
  QAction* guide = *(about - 1);
  EXPECT_EQ(guide->objectName(), QStringLiteral("UserGuide1"));
  EXPECT_EQ(guide->text(), QStringLiteral("&User's Guide"));
  EXPECT_TRUE(guide->isEnabled());

  guide->trigger();
  testing::Settle();
  ASSERT_EQ(shown.boxes.size(), 1u);
  EXPECT_EQ(shown.boxes[0].title, "Halvaren Tarnwick Program");
  const std::string& text = shown.boxes[0].text;
  const std::size_t start = text.find('/');
  const std::size_t end = text.find(".md");
  ASSERT_NE(start, std::string::npos) << text;
  ASSERT_NE(end, std::string::npos) << text;
  const fs::path found = text.substr(start, end + 3 - start);
  EXPECT_EQ(found.filename(), "user-guide.md");
  EXPECT_TRUE(fs::is_regular_file(found)) << text;
}

// A package puts the program in /usr/bin whatever prefix the build was made for: the guide
// beside the program comes first, and a build run in place falls back on its source tree.
TEST(UserGuide, TheGuideBesideTheProgramComesFirst) {
  const fs::path prefix =
      fs::temp_directory_path() / ("user-guide-test-" + std::to_string(getpid()));
  fs::create_directories(prefix / "bin");
  const std::vector<fs::path> places = UserGuidePlaces(prefix / "bin");
  ASSERT_GE(places.size(), 3u);
  EXPECT_EQ(places.front(), prefix / "share/doc/tarnwick/user-guide.md");
  EXPECT_EQ(places.back().filename(), "user-guide.md");
  EXPECT_EQ(places.back().parent_path().filename(), "docs");

  // Not installed there: found in the source tree (or where an install put it).
  const std::optional<fs::path> elsewhere = FindUserGuide(places);
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_NE(*elsewhere, places.front());

  fs::create_directories(places.front().parent_path());
  std::ofstream(places.front()) << "# The user's guide\n";
  EXPECT_EQ(FindUserGuide(places), places.front());

  // A folder of that name is no guide.
  fs::remove(places.front());
  fs::create_directory(places.front());
  EXPECT_NE(FindUserGuide(places), places.front());
  EXPECT_EQ(FindUserGuide({places.front(), prefix / "nothing.md"}), std::nullopt);
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace tarnwick
