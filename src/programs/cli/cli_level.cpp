// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/cli/cli_support.h"
#include "programs/common/option_words.h"
#include "receiver/input_level.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_level.h"

namespace tarnwick::cli {

namespace {

// Measures the input level of a whole recording and prints it as text: the level line, advice if
// there is some, and a line on peaks and overloaded blocks. RunLevel parses the words, opens the
// input and hands its path to MeasureWavLevel, whose result feeds all three. Results go to stdout
// and errors to stderr, with 2 for a mistake in the command line and 1 for a recording that cannot
// be opened or measured.
void LevelUsage(std::ostream& out) {
  out << "usage: tarnwick-cli level IN.wav [--sensitivity P] [--channel N]\n"
         "Says what the station says of its input's level in the overload lamp, of a whole\n"
         "recording: the noise in the station's band (657 to 1344 Hz) in dB under a\n"
         "full-scale sine, as `send --noise` makes it, and whether it suits the Hell\n"
         "channels at Sensitivity P (default 10): too low for weak signals under -37 dBFS at\n"
         "Sensitivity 10 (20 log10(P / 10) dB lower at P), too high when peaks clip or the\n"
         "noise is over -15 dBFS. Then the loudest sample and the blocks that reach the\n"
         "overload limit. IN.wav is any recording, as for hell; \"-\" is the standard input.\n"
         "  --sensitivity P   the Sensitivity slider, 1..100 (default 10)\n"
         "  --channel N       the recording's channel N alone instead of all mixed\n"
         "\"--\" ends the options.\n";
}

// Returns the exit code for a mistake, so callers can print the message and leave in one
// statement.
int Usage(const std::string& message) {
  std::cerr << "tarnwick-cli level: " << message << " (try tarnwick-cli level --help)\n";
  return 2;
}

}  // namespace

int RunLevel(int argc, char** argv) {
  if (app::AsksForHelp(argc, argv)) {
    LevelUsage(std::cout);
    return 0;
  }
  std::string wav;
  int sensitivity = kStartSensitivity;
  // Needed just to call TakeShadingOption, which handles both sliders. Nothing reads it
  // afterwards, as --threshold is refused before that call.
  int threshold = kStartThreshold;
  int channel = 0;
  int positional = 0;
  bool optionsEnded = false;
  std::string error;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || !arg.starts_with("--")) {
      // The count rises even for the word that is accepted, so a second file name finds it at 1
      // and is refused.
      if (positional++ > 0) return Usage("unexpected argument '" + std::string(arg) + "'");
      wav = arg;
    } else if (arg == "--threshold") {
      // This test has to stand before TakeShadingOption, which would otherwise accept the option
      // and let it pass without effect.
      return Usage("--threshold has no part in the level: the Threshold only clears speckle");
    } else if (const int taken = TakeShadingOption(argc, argv, i, sensitivity, threshold, error)) {
      // A negative result is a bad value, with its message in error; 0 means the option is not a
      // slider, and the channel option is tried next.
      if (taken < 0) return Usage(error);
    } else if (const int channelTaken = TakeChannelOption(argc, argv, i, channel, error)) {
      if (channelTaken < 0) return Usage(error);
    } else {
      return Usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (positional != 1) return Usage("expected IN.wav");
  if (const std::string refusal = TerminalInputError(wav, "recording"); !refusal.empty()) {
    return Usage(refusal);
  }
  InputFile in;
  if (!in.Open(wav, error)) {
    std::cerr << "tarnwick-cli level: " << error << "\n";
    return 1;
  }
  const WavLevelResult level = MeasureWavLevel(in.Path(), sensitivity, channel);
  if (!level.ok) {
    std::cerr << "tarnwick-cli level: " << in.Shown(level.error) << "\n";
    return 1;
  }
  std::cout << LevelLine(level.reading) << "\n";
  // The advice depends on the Sensitivity as well as on the reading; an empty one prints no line
  // at all.
  if (const std::string advice = LevelAdvice(level.reading, sensitivity); !advice.empty()) {
    std::cout << advice << "\n";
  }
  char peaks[160];
  // Silence has no finite level in decibels, since the logarithm of zero is minus infinity, so it
  // gets a sentence of its own instead of a number.
  if (std::isfinite(level.peakDbfs)) {
    std::snprintf(peaks, sizeof peaks,
                  "Peaks %.1f dBFS; %lld of %lld blocks reach the overload "
                  "limit\n",
                  level.peakDbfs, static_cast<long long>(level.overloadedBlocks),
                  static_cast<long long>(level.blocks));
  } else {
    // The casts match %lld whatever integer type the counts have, and snprintf cuts a line that is
    // too long instead of writing past the buffer.
    std::snprintf(peaks, sizeof peaks, "No sample above silence in %lld blocks\n",
                  static_cast<long long>(level.blocks));
  }
  std::cout << peaks;
  return 0;
}

}  // namespace tarnwick::cli
