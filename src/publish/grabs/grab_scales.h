// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "publish/grabs/band_history.h"
#include "publish/grabs/line_history.h"
#include "receiver/live_display.h"
#include "state/station_description.h"
#include "state/tuning.h"

namespace tarnwick {

// The words and the scales written on the published pictures: the caption line, the
// frequencies of the Hell channels and of the waterfall, the waterfall's UTC time scale. Their
// places are in pixels of the picture area they belong to; the window draws them beside it.

// One mark of a scale: its place and its label (empty for a tick without one).
struct ScaleMark {
  int position = 0;
  std::string text;
  friend bool operator==(const ScaleMark&, const ScaleMark&) = default;
};

// The audio frequency at the middle of Hell channel `channel` (0..9): channel 0 about 971 Hz.
double ChannelCentreHz(int channel);

// A tone the station measures at `measuredHz`, as the scales write it, put right by `tuning`
// (its dial offset and the sound card's clock): in audio hertz with `audioDecimals` decimals
// ("995.9 Hz") while the dial is unknown, else the radio frequency to the hertz in megahertz
// ("10.139696 MHz"): upper sideband, so the dial plus the audio frequency.
std::string FrequencyText(double measuredHz, const Tuning& tuning, int audioDecimals);

// Where channel `channel` of `channels` starts in the published Hell picture: the highest
// frequency at the top, as on the waterfall, so one page reads one way from top to bottom
// (the window shows channel 0, the lowest, at the top).
int HellChannelTop(int channel, int channels = kHellChannels);

// The ten channels of the Hell picture, channel 0 first, each labelled at the middle of its 28
// rows where the picture shows it.
std::vector<ScaleMark> HellChannelMarks(const Tuning& tuning);

// The waterfall's frequency scale: a tick every 5 Hz, labelled every 10 Hz, at round audio
// frequencies, or at round radio frequencies when the dial is known, put right by `tuning`.
// Positions are pixel rows of the waterfall (kWaterfallHeight high), the higher frequencies
// at the top.
std::vector<ScaleMark> WaterfallFrequencyMarks(const Tuning& tuning);
// The same scale stretched over a waterfall `height` rows high.
std::vector<ScaleMark> WaterfallFrequencyMarks(const Tuning& tuning, int height);

// The deep view's lines on its Hell picture (80 cells of 14 rows, turned over as the channels
// are: line 79, the highest, at the top): a tick at the middle of each line's cell, the frequency
// written at every fourth (lines 2, 6, .., 78, the 1000 Hz line 46 among them), put right by
// `tuning`.
std::vector<ScaleMark> DeepLineMarks(const Tuning& tuning);

// The time scale under the waterfall showing the columns first .. Count() - 1 of `history`:
// a labelled mark ("18:20", UTC) at the first column of each new step of whole minutes, the
// step (1, 2, 5, 10, 15, 30 minutes, or hours) the shortest that keeps the labels `spacing`
// pixels apart on average. Columns of a gap (a transmission) are not there, so a mark stands
// at the first column heard after its minute.
std::vector<ScaleMark> WaterfallTimeMarks(const BandHistory& history, int first, int spacing);
std::vector<ScaleMark> WaterfallTimeMarks(const LineHistory& history, int first, int spacing);

// The same time scale for any picture whose column i was heard at times[i] (UTC seconds; NaN
// for a column not heard at all, which gets no mark).
std::vector<ScaleMark> TimeMarks(std::span<const double> times, int spacing);

// UTC "18:20", or "2026-12-16 18:20" with the date.
std::string UtcText(double utcSeconds, bool withDate);

// The caption of a picture, two lines in UTF-8. The first says who (the callsign as the
// station keeps it, Latin-1) and where, the dial (put right) when it is known, what the picture is
// and the period it covers, e.g. "G4ABC   IO91WM   10.138700 MHz   waterfall   2026-12-16 18:20 to
// 18:30 UTC"; the second the receiver and the antenna ("RX: FT-817   ANT: 40 m dipole"), or nothing
// when neither is set.
struct GrabCaptionLines {
  std::string first;
  std::string second;
};
GrabCaptionLines GrabCaption(std::string_view callsign, const StationDescription& who,
                             const Tuning& tuning, std::string_view what, double fromUtc,
                             double toUtc);

// A Latin-1 text (the callsign, the beacon text) in UTF-8.
std::string Utf8OfLatin1(std::string_view text);

}  // namespace tarnwick
