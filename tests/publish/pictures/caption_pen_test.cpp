// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures' writing with FreeType: what an operator writes in tarnwick.conf for the caption
// (a locator, a receiver, an antenna) is UTF-8, and each of its characters is one glyph.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "publish/pictures/caption_text.h"

namespace tarnwick {
namespace {

TEST(CaptionPen, TakesTheCaptionsTextAsUtf8) {
  const CaptionPen pen("DejaVu Sans", 11, false);
  ASSERT_TRUE(pen.Ready()) << "DejaVu Sans is installed with the station";
  // In DejaVu Sans a letter with an accent is as wide as the letter: read byte by byte, each
  // would be two glyphs ("Ã©").
  struct Case {
    const char* utf8;
    const char* plain;
  };
  for (const Case& c : {Case{"\xC3\xA9", "e"}, Case{"Z\xC3\xBCrich", "Zurich"},
                        Case{"\xC3\x85lesund, 500 Hz", "Alesund, 500 Hz"}}) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(pen.Width(c.utf8), pen.Width(c.plain));
  }
  // Three bytes, one dash: narrower than an M, where its bytes as Latin-1 are three glyphs.
  EXPECT_GT(pen.Width("\xE2\x80\x93"), 0);
  EXPECT_LT(pen.Width("\xE2\x80\x93"), pen.Width("M"));
}

TEST(CaptionPen, AByteThatIsNotUtf8IsTakenAsLatin1) {
  const CaptionPen pen("DejaVu Sans", 11, false);
  ASSERT_TRUE(pen.Ready());
  // A settings file written by an editor of Latin-1 still shows its letters.
  EXPECT_EQ(pen.Width("Z\xFCrich"), pen.Width("Z\xC3\xBCrich"));
  EXPECT_EQ(pen.Width("\xC3"), pen.Width("\xC3\x83"));  // a sequence cut short
  // And what is written is what is measured.
  QImage written(200, 16, QImage::Format_RGB32);
  written.fill(Qt::white);
  pen.Write(written, written.rect(), TextAlign::Left, "Z\xC3\xBCrich");
  int right = -1;
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x) {
      if (qGray(written.pixel(x, y)) < 160) right = std::max(right, x);
    }
  }
  EXPECT_GT(right, pen.Width("Zurich") - 4);
  EXPECT_LE(right, pen.Width("Zurich") + 1);
}

}  // namespace
}  // namespace tarnwick
