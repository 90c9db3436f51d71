#include "publish/grabs/grab_scales.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "publish/grabs/band_waterfall.h"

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

std::string FrequencyText(double measuredHz, const Tuning& tuning, int audioDecimals) {
  if (!tuning.DialKnown()) {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df Hz", audioDecimals);
    return Format(format, tuning.AudioHz(measuredHz));
  }
  return Format("%.6f MHz", std::round(tuning.RadioHz(measuredHz)) / 1e6);
}

std::vector<ScaleMark> HellChannelMarks(const Tuning& tuning) {
  std::vector<ScaleMark> marks;
  for (int k = 0; k < kHellChannels; ++k) {
    marks.push_back(ScaleMark{kHellChannelHeight * k + kHellChannelHeight / 2,
                              FrequencyText(ChannelCentreHz(k), tuning, 1)});
  }
  return marks;
}

std::vector<ScaleMark> WaterfallFrequencyMarks(const Tuning& tuning) {
  // Round frequencies as the scale writes them: radio hertz with the dial, audio without; each
  // stands where the station measures a tone of that frequency.
  const double dial = tuning.DialKnown() ? tuning.DialHz() : 0.0;
  const double lowest = dial + tuning.AudioHz(kLowestHz);
  const double highest = dial + tuning.AudioHz(kHighestHz);
  std::vector<ScaleMark> marks;
  const auto first = static_cast<long long>(std::ceil(lowest / kTickHz)) * kTickHz;
  for (long long hz = first; hz <= highest; hz += kTickHz) {
    const double measured = tuning.MeasuredHz(static_cast<double>(hz) - dial);
    const auto y = static_cast<int>(std::lround(WaterfallY(measured)));
    marks.push_back(
        ScaleMark{y, hz % kLabelHz == 0 ? FrequencyText(measured, tuning, 0) : std::string{}});
  }
  return marks;
}

std::vector<ScaleMark> WaterfallTimeMarks(const BandHistory& history, int first, int spacing) {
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

std::string UtcText(double utcSeconds, bool withDate) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M" : "%H:%M", &utc);
  return text;
}

std::string GrabCaption(std::string_view callsign, const Tuning& tuning, std::string_view what,
                        double fromUtc, double toUtc) {
  std::string caption = callsign.empty() ? std::string("(no callsign)") : std::string(callsign);
  if (tuning.DialKnown()) caption += "   " + Format("%.6f MHz", std::round(tuning.DialHz()) / 1e6);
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
