// SPDX-License-Identifier: GPL-3.0-or-later
// What the station's page says: the state as a person reads it, the page around it with the
// operator's texts escaped, the pictures at their own size.
#include "publish/page/station_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

TEST(StationPage, SaysWhatTheStationIsDoing) {
  auto s = std::make_unique<StationState>();
  s->Callsign = "G4ABC";
  s->LiveViewActive = true;
  EXPECT_EQ(StatusLines(*s, 0),
            (std::vector<std::string>{"Station G4ABC", "Receiving", "Not recording",
                                      "No pictures yet: the first are being made"}));

  s->DialFrequencyHz = 10138700.0;
  s->TxActive = true;
  s->BeaconActive = true;
  s->BeaconText = "CQ DE G4ABC";
  s->RecordingActive = true;
  s->RecordCount = 1615;
  s->BeaconStartArmed = true;
  s->BeaconStartTime = {2026, 12, 16, 19, 0, 0};
  s->BeaconEveryMinutes = 10;
  s->BeaconStopArmed = true;
  s->BeaconStopTime = {2026, 12, 17, 7, 0, 0};
  s->RecordStartArmed = true;
  s->RecordStartTime = {2026, 12, 16, 18, 30, 0};
  EXPECT_EQ(
      StatusLines(*s, 1797366069),
      (std::vector<std::string>{
          "Station G4ABC, dial 10.138700 MHz USB", "Transmitting the beacon: CQ DE G4ABC",
          "Recording: 1615 blocks so far (10 min 0 s)", "Recording starts 2026-12-16 18:30",
          "Beacon goes out 2026-12-16 19:00, then every 10 min", "Beacon stops 2026-12-17 07:00",
          "(times set at the station, in its local time)", "Pictures of 2026-12-15 20:21:09 UTC"}));

  const struct {
    void (*set)(StationState&);
    const char* doing;
  } cases[] = {
      {[](StationState& t) { t.BeaconActive = false; }, "Transmitting: text from the keyboard"},
      {[](StationState& t) { t.TuneActive = true; }, "Transmitting: the tune-up tone"},
      {[](StationState& t) { t.IdentAudioActive = true; }, "Transmitting: the CW ident"},
      {[](StationState& t) { t.LiveViewActive = false; },
       "Showing a recording at the station: receiving paused"},
  };
  for (const auto& c : cases) {
    auto t = std::make_unique<StationState>();
    t->TxActive = true;
    t->BeaconActive = true;
    c.set(*t);
    EXPECT_EQ(StatusLines(*t, 0)[1], c.doing);
  }
  // The dial as the operator's offset puts it right.
  s->DialOffsetHz = -4.6;
  EXPECT_EQ(StatusLines(*s, 0)[0], "Station G4ABC, dial 10.138695 MHz USB");
}

// The input's level, as the window's lamp tells it, while the station is measuring it: not
// before it is known, not while transmitting or showing a recording.
TEST(StationPage, SaysTheInputsLevelWhileReceiving) {
  auto s = std::make_unique<StationState>();
  s->Callsign = "G4ABC";
  s->LiveViewActive = true;
  EXPECT_EQ(StatusLines(*s, 0).size(), 4u) << "not yet known";
  const struct {
    InputLevelReading reading;
    const char* line;
  } cases[] = {
      {{InputLevelWord::Good, -37.6}, "Input: Noise -38 dBFS: good"},
      {{InputLevelWord::TooLow, -51.2}, "Input: Noise -51 dBFS: too low for weak signals"},
      {{InputLevelWord::TooHigh, -9.5}, "Input: Noise -10 dBFS: too high, peaks clip"},
      {{InputLevelWord::Silent, 0.0}, "Input silent"},
  };
  for (const auto& c : cases) {
    s->InputLevel = c.reading;
    EXPECT_EQ(StatusLines(*s, 0)[2], c.line);
  }
  s->TxActive = true;
  EXPECT_EQ(StatusLines(*s, 0).size(), 4u) << "while transmitting";
  s->TxActive = false;
  s->LiveViewActive = false;
  EXPECT_EQ(StatusLines(*s, 0).size(), 4u) << "while a recording is shown";
}

// Who and where, as the settings describe the station, under the station's line; escaped on the
// page like all the operator writes.
TEST(StationPage, SaysWhoIsListeningAndWhere) {
  auto s = std::make_unique<StationState>();
  s->Callsign = "G4ABC";
  s->LiveViewActive = true;
  const StationDescription who{"IO91WM", "FT-817 <narrow>", "40 m dipole"};
  const std::vector<std::string> lines = StatusLines(*s, 0, who);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Locator IO91WM; receiver: FT-817 <narrow>; antenna: 40 m dipole");
  EXPECT_EQ(lines[2], "Receiving");
  EXPECT_EQ(StatusLines(*s, 0, {"", "", "vertical"})[1], "Antenna: vertical");
  EXPECT_EQ(StatusLines(*s, 0, {})[1], "Receiving") << "nothing said when nothing is set";
  const std::string page = PageHtml(*s, lines, 0, {}, {}, 30);
  EXPECT_NE(page.find("FT-817 &lt;narrow&gt;"), std::string::npos);
}

TEST(StationPage, EscapesWhatTheOperatorTypedAndShowsThePicturesAtTheirSize) {
  auto s = std::make_unique<StationState>();
  s->Callsign = "<B>&\xC9";  // 8-bit: an E with an acute accent
  s->TxActive = true;
  s->BeaconActive = true;
  s->BeaconText = "<SCRIPT>ALERT(1)</SCRIPT>";
  const std::vector<std::string> status = StatusLines(*s, 1797366069);
  EXPECT_EQ(status[0], "Station <B>&\xC3\x89");
  const std::string page = PageHtml(*s, status, 1797366069, {629, 300}, {520, 320}, 30);
  EXPECT_EQ(page.find("<SCRIPT>"), std::string::npos);
  EXPECT_EQ(page.find("<B>"), std::string::npos);
  EXPECT_NE(page.find("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt;"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;B&gt;&amp;\xC3\x89 - slow Hell</title>"), std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"30\">"), std::string::npos);
  EXPECT_NE(page.find("<img id=\"hell\" src=\"latest-hell.png?grab=1797366069\" width=\"629\" "
                      "height=\"300\""),
            std::string::npos);
  EXPECT_NE(page.find("src=\"latest-waterfall.png?grab=1797366069\" width=\"520\" height=\"320\""),
            std::string::npos);
  EXPECT_EQ(page.find("latest-deep.png"), std::string::npos) << "no deep view grabbed";
  // The deep view, the tallest, after the other two.
  const std::string deep =
      PageHtml(*s, status, 1797366069, {629, 300}, {520, 320}, 30, {629, 1140});
  const std::size_t deepAt = deep.find(
      "<img id=\"deep\" src=\"latest-deep.png?grab=1797366069\" width=\"629\" "
      "height=\"1140\"");
  ASSERT_NE(deepAt, std::string::npos);
  EXPECT_GT(deepAt, deep.find("latest-waterfall.png"));
  // Each picture in a box of its own that a narrow screen scrolls, never narrower than the
  // picture and its border, so that its pixels stay whole (the browser test looks at them).
  EXPECT_NE(page.find("<div class=\"picture\"><img id=\"hell\""), std::string::npos);
  EXPECT_NE(page.find("style=\"min-width: 631px\""), std::string::npos);
  EXPECT_NE(page.find("style=\"min-width: 522px\""), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos);
  // No pictures yet: no image to break.
  EXPECT_EQ(PageHtml(*s, status, 0, {}, {}, 30).find("<img"), std::string::npos);
}

TEST(StationPage, ReadsThePicturesSizeFromItsPngHeader) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x75\0\0\x01\x2c", 24);
  EXPECT_EQ(PngSize(png).width, 629);
  EXPECT_EQ(PngSize(png).height, 300);
  EXPECT_EQ(PngSize(png.substr(0, 20)).width, 0);
  png[1] = 'Q';
  EXPECT_EQ(PngSize(png).width, 0);
}

}  // namespace
}  // namespace tarnwick
