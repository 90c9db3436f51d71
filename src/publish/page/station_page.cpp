// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/station_page.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "state/tuning.h"

namespace tarnwick {

namespace {

// Turns the station's state into status lines, joins them as plain text, and builds the HTML page
// around them and the pictures. The callsign and the beacon text become UTF-8 as the lines are
// made, but markup is escaped later, in PageHtml, so the plain text keeps its characters as they
// are. PngSize supplies sizes in the form PageHtml takes, where a size of zero leaves the picture
// out. The functions share no state and work from their arguments.
std::string Utf8OfLatin1(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Latin-1 codes are Unicode's first 256, so two bytes are enough: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reads the input once and appends to a separate string, so the ampersand of an entity just
// written is not escaped again. Both kinds of quote are replaced, which makes the result fit for
// attribute values as well as text.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string LocalText(const LocalDateTime& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.year, at.month, at.day, at.hour,
                at.minute);
  return text;
}

std::string UtcText(std::time_t when) {
  std::tm utc{};
  // gmtime_r fills the caller's struct, where gmtime would share one static result between
  // threads.
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// The result is UTF-8 but not yet escaped for HTML.
std::string Callsign(const StationState& state) {
  return state.Callsign.empty() ? std::string("(no callsign)") : Utf8OfLatin1(state.Callsign);
}

// The order of the tests decides: a paused live view hides any transmission, and the tune-up tone
// comes before the ident and the beacon when several flags are set. The keyboard is what remains
// when none of them is.
std::string Doing(const StationState& s) {
  if (!s.LiveViewActive) return "Showing a recording at the station: receiving paused";
  if (!s.TxActive) return "Receiving";
  if (s.TuneActive) return "Transmitting: the tune-up tone";
  if (s.IdentAudioActive) return "Transmitting: the CW ident";
  if (s.BeaconActive) return "Transmitting the beacon: " + Utf8OfLatin1(s.BeaconText);
  return "Transmitting: text from the keyboard";
}

}  // namespace

std::vector<std::string> StatusLines(const StationState& s, std::time_t picturesUtc,
                                     const StationDescription& who) {
  std::vector<std::string> lines;
  std::string station = "Station " + Callsign(s);
  if (const Tuning tuning = TuningOf(s); tuning.DialKnown()) {
    // The dial as the operator's offset puts it right.
    char dial[48];
    // Rounding to whole hertz first makes the six decimals exact: 10140000.4 Hz shows as 10.140000
    // MHz.
    std::snprintf(dial, sizeof dial, ", dial %.6f MHz USB", std::round(tuning.DialHz()) / 1e6);
    station += dial;
  }
  lines.push_back(station);
  std::string described;
  // Appends one labelled part, with "; " before it unless it is the first; an empty text adds
  // neither label nor separator.
  const auto add = [&described](const char* label, const std::string& text) {
    if (text.empty()) return;
    described += (described.empty() ? "" : "; ") + std::string(label) + text;
  };
  add("Locator ", who.locator);
  add("receiver: ", who.receiver);
  add("antenna: ", who.antenna);
  if (!described.empty()) {
    // Without a locator the line starts with a lower-case label, so "receiver: " becomes
    // "Receiver: ". The cast matters because toupper is undefined for negative char values.
    described[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(described[0])));
    lines.push_back(described);
  }
  lines.push_back(Doing(s));
  // The input's level as the station last measured it, while it is measuring.
  if (s.LiveViewActive && !s.TxActive) {
    if (const std::string level = LevelLine(s.InputLevel); !level.empty()) {
      lines.push_back(s.InputLevel.word == InputLevelWord::Silent ? level : "Input: " + level);
    }
  }
  if (s.RecordingActive) {
    // Multiplies in 64 bits before dividing, so long recordings do not overflow and no block's
    // fraction is lost; what is left below a whole second is dropped. 125 seconds then reads "2
    // min 5 s".
    const std::int64_t seconds = std::int64_t{s.RecordCount} * kBlockLength / kSampleRate;
    lines.push_back("Recording: " + std::to_string(s.RecordCount) + " blocks so far (" +
                    std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s)");
  } else {
    lines.push_back("Not recording");
  }
  if (s.RecordStartArmed) lines.push_back("Recording starts " + LocalText(s.RecordStartTime));
  if (s.RecordStopArmed) lines.push_back("Recording stops " + LocalText(s.RecordStopTime));
  if (s.BeaconStartArmed) {
    std::string beacon = "Beacon goes out " + LocalText(s.BeaconStartTime);
    if (s.BeaconEveryMinutes > 0) {
      beacon += ", then every " + std::to_string(s.BeaconEveryMinutes) + " min";
    }
    lines.push_back(beacon);
  }
  if (s.BeaconStopArmed) lines.push_back("Beacon stops " + LocalText(s.BeaconStopTime));
  if (s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed || s.BeaconStopArmed) {
    lines.push_back("(times set at the station, in its local time)");
  }
  lines.push_back(picturesUtc > 0 ? "Pictures of " + UtcText(picturesUtc)
                                  : "No pictures yet: the first are being made");
  return lines;
}

std::string StatusText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// `state` gives the callsign alone; the rest of the status comes ready-made in `status`. Both are
// escaped here, so callers must pass plain lines, or entities would show as text.
std::string PageHtml(const StationState& state, const std::vector<std::string>& status,
                     std::time_t picturesUtc, PagePicture hell, PagePicture waterfall,
                     int refreshSeconds, PagePicture deep) {
  const std::string call = Escaped(Callsign(state));
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"refresh\" content=\"" +
      std::to_string(refreshSeconds) + "\">\n<title>" + call +
      " - slow Hell</title>\n<style>\nbody { font-family: sans-serif; margin: 8px; }\n"
      // The pictures grow to the page's width with their pixels square and sharp; on a screen
      // narrower than a picture it scrolls in its own box, which opens at its right edge: the
      // newest columns, what a visitor comes for.
      ".picture { overflow-x: auto; direction: rtl; margin: 4px 0 12px 0; }\n"
      ".picture img { display: block; box-sizing: border-box; width: 100%; height: auto; "
      "border: 1px solid #999; image-rendering: pixelated; }\n"
      "p { margin: 2px 0; }\n</style>\n</head>\n<body>\n<h1>" +
      call + "</h1>\n<div id=\"status\">\n";
  for (const std::string& line : status) page += "<p>" + Escaped(line) + "</p>\n";
  page += "</div>\n";
  // The grab's time in the pictures' addresses makes a browser fetch each new grab once.
  const std::string version = "?grab=" + std::to_string(static_cast<long long>(picturesUtc));
  const auto picture = [&](const char* id, const char* name, const char* alt, PagePicture size) {
    // A picture not made yet gets no element, rather than a broken image.
    if (size.width <= 0 || size.height <= 0) return;
    const std::string width = std::to_string(size.width);
    // The minimum width is two pixels more than the picture's because border-box counts the
    // one-pixel border on each side: a picture 640 wide needs 642 to keep its own size.
    page += "<div class=\"picture\"><img id=\"" + std::string(id) + "\" src=\"" + name + version +
            "\" width=\"" + width + "\" height=\"" + std::to_string(size.height) +
            "\" style=\"min-width: " + std::to_string(size.width + 2) + "px\" alt=\"" + alt +
            "\"></div>\n";
  };
  picture("hell", "latest-hell.png", "The Hell display", hell);
  picture("waterfall", "latest-waterfall.png", "The waterfall of the Hell channels", waterfall);
  picture("deep", "latest-deep.png", "The deep view of the Hell channels' band", deep);
  page += "<p>This page shows itself again every " + std::to_string(refreshSeconds) +
          " s. It can only be looked at.</p>\n</body>\n</html>\n";
  return page;
}

// Reads the header alone, so a file cut off or damaged after its first 24 bytes still gives a
// size.
PagePicture PngSize(const std::string& png) {
  // The signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 8 bytes of signature, 4 of length, 4 of type and 4 each for width and height make 24; so the
  // type stands at 12, the width at 16 and the height at 20.
  if (png.size() < 24) return {};
  for (std::size_t i = 0; i < sizeof kSignature; ++i) {
    if (static_cast<unsigned char>(png[i]) != kSignature[i]) return {};
  }
  if (png.compare(12, 4, "IHDR") != 0) return {};
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the higher
    // bits. Bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  const std::uint32_t width = word(16);
  const std::uint32_t height = word(20);
  // The upper bound also makes the casts to int below lossless, since the header's words can
  // exceed what an int holds.
  if (width == 0 || height == 0 || width > 1'000'000 || height > 1'000'000) return {};
  return PagePicture{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace tarnwick
