// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "publish/grabs/band_waterfall.h"
#include "receiver/deep_hell_display.h"

namespace tarnwick {

namespace {

// Turns measured frequencies and column times into labelled pixel positions, and station details
// into caption text. Frequency labels pass through FrequencyText, which applies the tuning, while
// positions come from the channel, the deep line or the frequency as measured. Both history
// overloads of the time scale copy their column times into one list and leave the choice of step
// to TimeMarks. Nothing here keeps state, so each call depends on its arguments alone.
constexpr double kBinHz = 1.3458251953125;
// The band of the waterfall, from the lower edge of row 116 to the upper edge of row 135.
constexpr double kLowestHz = (487.5 + 2 * BandHistory::kFirstRow) * kBinHz;
constexpr double kHighestHz = (487.5 + 2 * (BandHistory::kFirstRow + BandHistory::kRows)) * kBinHz;
constexpr int kTickHz = 5;
constexpr int kLabelHz = 10;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The four bins' mean is 721.5 + 4k, so channel 9 is centred on bin 757.5, about 1019.5 Hz.
double ChannelCentreHz(int channel) {
  // Channel k shows bins 720 + 4k to 723 + 4k.
  return (721.5 + 4.0 * channel) * kBinHz;
}

std::string FrequencyText(double measuredHz, const Tuning& tuning, int audioDecimals) {
  if (!tuning.DialKnown()) {
    char format[16];
    // The doubled percent sign survives this first pass, so one decimal builds "%.1f Hz" for the
    // second.
    std::snprintf(format, sizeof format, "%%.%df Hz", audioDecimals);
    return Format(format, tuning.AudioHz(measuredHz));
  }
  // Rounding to whole hertz comes before the division, so the six decimals show exactly that
  // hertz.
  return Format("%.6f MHz", std::round(tuning.RadioHz(measuredHz)) / 1e6);
}

int HellChannelTop(int channel, int channels) {
  // With ten channels of 28 rows, channel 9 starts at row 0 and channel 0 at row 252.
  return kHellChannelHeight * (channels - 1 - channel);
}

std::vector<ScaleMark> HellChannelMarks(const Tuning& tuning) {
  std::vector<ScaleMark> marks;
  for (int k = 0; k < kHellChannels; ++k) {
    marks.push_back(ScaleMark{HellChannelTop(k) + kHellChannelHeight / 2,
                              FrequencyText(ChannelCentreHz(k), tuning, 1)});
  }
  return marks;
}

std::vector<ScaleMark> WaterfallFrequencyMarks(const Tuning& tuning) {
  return WaterfallFrequencyMarks(tuning, kWaterfallHeight);
}

std::vector<ScaleMark> WaterfallFrequencyMarks(const Tuning& tuning, int height) {
  // Round frequencies as the scale writes them: radio hertz with the dial, audio without; each
  // stands where the station measures a tone of that frequency.
  const double dial = tuning.DialKnown() ? tuning.DialHz() : 0.0;
  // Both edges go through the tuning first, because the ticks are round in corrected hertz, not in
  // measured hertz. An unknown dial counts as 0, which leaves plain audio frequencies.
  const double lowest = dial + tuning.AudioHz(kLowestHz);
  const double highest = dial + tuning.AudioHz(kHighestHz);
  std::vector<ScaleMark> marks;
  // Rounding up keeps the first tick inside the band: a lowest edge of 968.3 Hz gives 194 * 5 =
  // 970.
  const auto first = static_cast<long long>(std::ceil(lowest / kTickHz)) * kTickHz;
  for (long long hz = first; hz <= highest; hz += kTickHz) {
    // The round frequency is taken back to the measured one, since WaterfallY places tones as
    // measured. FrequencyText then applies the tuning again for the label.
    const double measured = tuning.MeasuredHz(static_cast<double>(hz) - dial);
    const auto y = static_cast<int>(std::lround(WaterfallY(measured) * height / kWaterfallHeight));
    marks.push_back(
        ScaleMark{y, hz % kLabelHz == 0 ? FrequencyText(measured, tuning, 0) : std::string{}});
  }
  return marks;
}

std::vector<ScaleMark> DeepLineMarks(const Tuning& tuning) {
  constexpr int kLabelledEvery = 4;
  constexpr int kFirstLabelled = 2;
  std::vector<ScaleMark> marks;
  for (int line = 0; line < kDeepLineCount; ++line) {
    const bool labelled = line % kLabelledEvery == kFirstLabelled;
    marks.push_back(
        ScaleMark{kDeepCellHeight * (kDeepLineCount - 1 - line) + kDeepCellHeight / 2,
                  labelled ? FrequencyText(DeepLineHz(line), tuning, 1) : std::string{}});
  }
  return marks;
}

namespace {

// The time scale of either history: both keep the time of each column's last block.
template <class History>
std::vector<ScaleMark> TimeMarksOf(const History& history, int first, int spacing) {
  std::vector<double> times;
  // The list begins at `first`, so mark positions count from the left edge of the part shown, not
  // from the start of the history.
  for (int i = std::max(first, 0); i < history.Count(); ++i) times.push_back(history.TimeAt(i));
  return TimeMarks(times, spacing);
}

}  // namespace

std::vector<ScaleMark> WaterfallTimeMarks(const BandHistory& history, int first, int spacing) {
  return TimeMarksOf(history, first, spacing);
}

std::vector<ScaleMark> WaterfallTimeMarks(const LineHistory& history, int first, int spacing) {
  return TimeMarksOf(history, first, spacing);
}

// Unheard columns at both ends are trimmed before the average pace is measured, but positions
// still index the whole of `times`. Fewer than two columns left, or a span that is not positive,
// gives no marks, which also keeps the division below from a zero span.
std::vector<ScaleMark> TimeMarks(std::span<const double> times, int spacing) {
  std::vector<ScaleMark> marks;
  const auto heard = [&](std::size_t i) { return std::isfinite(times[i]); };
  std::size_t firstHeard = 0;
  while (firstHeard < times.size() && !heard(firstHeard)) ++firstHeard;
  std::size_t lastHeard = times.size();
  while (lastHeard > firstHeard && !heard(lastHeard - 1)) --lastHeard;
  if (lastHeard < firstHeard + 2) return marks;
  const double span = times[lastHeard - 1] - times[firstHeard];
  if (span <= 0.0) return marks;
  // Each step divides a day of 1440 minutes, so marks fall at the same times every day, counted
  // from midnight UTC.
  constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
  const double columnsPerMinute = static_cast<double>(lastHeard - firstHeard) / (span / 60.0);
  int step = kSteps[0];
  // At 2 columns a minute and a spacing of 50, 15 minutes gives only 30 columns, so 30 minutes
  // with 60 is taken. If no step is wide enough, the last one, a whole day, stands.
  for (int candidate : kSteps) {
    step = candidate;
    if (candidate * columnsPerMinute >= spacing) break;
  }
  const double stepSeconds = step * 60.0;
  // Starting from the first heard column's own slot leaves that column unmarked, as its step may
  // have begun before the picture did.
  double last = std::floor(times[firstHeard] / stepSeconds);
  for (std::size_t i = firstHeard + 1; i < lastHeard; ++i) {
    if (!heard(i)) continue;
    const double slot = std::floor(times[i] / stepSeconds);
    if (slot == last) continue;
    last = slot;
    // The label is the start of the slot, not the column's time: with a 30 minute step, a column
    // heard at 18:30:05 is marked "18:30". A gap that skips several slots leaves one mark, for the
    // slot in which hearing resumes.
    marks.push_back(ScaleMark{static_cast<int>(i), UtcText(slot * stepSeconds, false)});
  }
  return marks;
}

std::string UtcText(double utcSeconds, bool withDate) {
  // The time must be finite, as converting NaN to an integer is undefined. Seconds are dropped,
  // not rounded, so 18:20:59 reads "18:20".
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M" : "%H:%M", &utc);
  return text;
}

GrabCaptionLines GrabCaption(std::string_view callsign, const StationDescription& who,
                             const Tuning& tuning, std::string_view what, double fromUtc,
                             double toUtc) {
  GrabCaptionLines caption;
  std::string& first = caption.first;
  first = callsign.empty() ? std::string("(no callsign)") : Utf8OfLatin1(callsign);
  if (!who.locator.empty()) first += "   " + who.locator;
  if (tuning.DialKnown()) first += "   " + Format("%.6f MHz", std::round(tuning.DialHz()) / 1e6);
  first += "   ";
  first += what;
  first += "   " + UtcText(fromUtc, true) + " to ";
  // The date again only when the period runs into another day.
  first +=
      UtcText(toUtc, UtcText(fromUtc, true).substr(0, 10) != UtcText(toUtc, true).substr(0, 10));
  first += " UTC";
  if (!who.receiver.empty()) caption.second = "RX: " + who.receiver;
  if (!who.antenna.empty()) {
    // An antenna without a receiver starts the line itself, with no leading spaces.
    if (!caption.second.empty()) caption.second += "   ";
    caption.second += "ANT: " + who.antenna;
  }
  return caption;
}

std::string Utf8OfLatin1(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and pass the test
    // below as ASCII. As unsigned, 0xE9 becomes the pair 0xC3 0xA9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace tarnwick
