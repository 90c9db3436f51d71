#include "publish/grabs/grab_scales.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "publish/grabs/band_waterfall.h"
#include "receiver/deep_hell_display.h"

namespace tarnwick {

namespace {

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

double ChannelCentreHz(int channel) {
  // Channel k shows bins 720 + 4k to 723 + 4k.
  return (721.5 + 4.0 * channel) * kBinHz;
}

std::string FrequencyText(double audioHz, double dialHz, int audioDecimals) {
  if (dialHz <= 0.0) {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df Hz", audioDecimals);
    return Format(format, audioHz);
  }
  return Format("%.6f MHz", std::round(dialHz + audioHz) / 1e6);
}

std::vector<ScaleMark> HellChannelMarks(double dialHz) {
  std::vector<ScaleMark> marks;
  for (int k = 0; k < kHellChannels; ++k) {
    marks.push_back(ScaleMark{kHellChannelHeight * k + kHellChannelHeight / 2,
                              FrequencyText(ChannelCentreHz(k), dialHz, 1)});
  }
  return marks;
}

std::vector<ScaleMark> WaterfallFrequencyMarks(double dialHz) {
  return WaterfallFrequencyMarks(dialHz, kWaterfallHeight);
}

std::vector<ScaleMark> WaterfallFrequencyMarks(double dialHz, int height) {
  const double dial = dialHz > 0.0 ? dialHz : 0.0;
  std::vector<ScaleMark> marks;
  // Round frequencies as the scale writes them: radio hertz with the dial, audio without.
  const auto first = static_cast<long long>(std::ceil((dial + kLowestHz) / kTickHz)) * kTickHz;
  for (long long hz = first; hz <= dial + kHighestHz; hz += kTickHz) {
    const double audio = static_cast<double>(hz) - dial;
    const auto y = static_cast<int>(std::lround(WaterfallY(audio) * height / kWaterfallHeight));
    marks.push_back(
        ScaleMark{y, hz % kLabelHz == 0 ? FrequencyText(audio, dialHz, 0) : std::string{}});
  }
  return marks;
}

std::vector<ScaleMark> DeepLineMarks(double dialHz) {
  constexpr int kLabelledEvery = 4;
  constexpr int kFirstLabelled = 2;
  std::vector<ScaleMark> marks;
  for (int line = 0; line < kDeepLineCount; ++line) {
    const bool labelled = line % kLabelledEvery == kFirstLabelled;
    marks.push_back(
        ScaleMark{kDeepCellHeight * line + kDeepCellHeight / 2,
                  labelled ? FrequencyText(DeepLineHz(line), dialHz, 1) : std::string{}});
  }
  return marks;
}

namespace {

// The time scale of either history: both keep the time of each column's last block.
template <class History>
std::vector<ScaleMark> TimeMarksOf(const History& history, int first, int spacing) {
  std::vector<ScaleMark> marks;
  const int columns = history.Count() - first;
  if (columns < 2) return marks;
  const double span = history.TimeAt(history.Count() - 1) - history.TimeAt(first);
  if (span <= 0.0) return marks;
  constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
  const double columnsPerMinute = columns / (span / 60.0);
  int step = kSteps[0];
  for (int candidate : kSteps) {
    step = candidate;
    if (candidate * columnsPerMinute >= spacing) break;
  }
  const double stepSeconds = step * 60.0;
  double last = std::floor(history.TimeAt(first) / stepSeconds);
  for (int i = first + 1; i < history.Count(); ++i) {
    const double slot = std::floor(history.TimeAt(i) / stepSeconds);
    if (slot == last) continue;
    last = slot;
    marks.push_back(ScaleMark{i - first, UtcText(slot * stepSeconds, false)});
  }
  return marks;
}

}  // namespace

std::vector<ScaleMark> WaterfallTimeMarks(const BandHistory& history, int first, int spacing) {
  return TimeMarksOf(history, first, spacing);
}

std::vector<ScaleMark> WaterfallTimeMarks(const LineHistory& history, int first, int spacing) {
  return TimeMarksOf(history, first, spacing);
}

std::string UtcText(double utcSeconds, bool withDate) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M" : "%H:%M", &utc);
  return text;
}

std::string GrabCaption(std::string_view callsign, double dialHz, std::string_view what,
                        double fromUtc, double toUtc) {
  std::string caption = callsign.empty() ? std::string("(no callsign)") : std::string(callsign);
  if (dialHz > 0.0) caption += "   " + Format("%.6f MHz", std::round(dialHz) / 1e6);
  caption += "   ";
  caption += what;
  caption += "   " + UtcText(fromUtc, true) + " to ";
  // The date again only when the period runs into another day.
  caption +=
      UtcText(toUtc, UtcText(fromUtc, true).substr(0, 10) != UtcText(toUtc, true).substr(0, 10));
  caption += " UTC";
  return caption;
}

}  // namespace tarnwick
