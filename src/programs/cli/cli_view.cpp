// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/cli/cli_support.h"
#include "programs/common/option_words.h"
#include "receiver/receiver_settings.h"
#include "recording/offline_view.h"
#include "recording/recording_pictures.h"

namespace tarnwick::cli {

namespace {

// Carries out the view command, from its words to a finished PNG. ParseViewArguments fills a
// ViewArguments, and RunView then checks the output's name and both streams before it reads any
// input, so a usage mistake costs nothing and leaves with status 2. After that the recording is
// opened, rendered and saved in turn, and a failure in any of these steps leaves with status 1.
// Messages go to stderr, since the standard output may be carrying the picture.
void ViewUsage(std::ostream& out) {
  out << "usage: tarnwick-cli view STORE.dat OUT.png (--waterfall | --band N)\n"
         "                        [--sensitivity P] [--threshold T]\n"
         "Paints the picture the station's recording view shows of a recording (a store.dat\n"
         "of the station, or the output of `tarnwick-cli record`): 521 x 280 pixels, 14\n"
         "records to a column, white where the recording does not reach.\n"
         "  --waterfall       all 256 spectrum rows, each column the mean of 14 records\n"
         "  --band N          the Hell text of band N, 1..25 (band 13 holds 1000 Hz)\n"
         "  --sensitivity P   the Sensitivity slider, 1..100 (default 10)\n"
         "  --threshold T     the Threshold slider, 0..100 (default 0)\n"
         "Either file may be \"-\": STORE.dat the standard input, OUT.png the standard\n"
         "output. \"--\" ends the options.\n";
}

struct ViewArguments {
  std::string recording;
  std::string png;
  // Empty until --waterfall or --band is met, which is how the parser notices both a second choice
  // and a missing one.
  std::optional<RecordingPicture> kind;
  // Stays 0 for a waterfall; only --band sets it, to 1 or more.
  int band = 0;
  int sensitivity = kStartSensitivity;
  int threshold = kStartThreshold;
};

// Fills `args`; on a mistake returns false with `error` set.
bool ParseViewArguments(int argc, char** argv, ViewArguments& args, std::string& error) {
  int positional = 0;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" comes here too, as it lacks the second dash. After "--" every word does, so a
    // file may be called "--band".
    if (optionsEnded || !arg.starts_with("--")) {
      // The count is 0 for the recording and 1 for the PNG; at 2 both are taken and a third name
      // is refused.
      if (positional == 2) {
        error = "unexpected argument '" + std::string(arg) + "'";
        return false;
      }
      (positional++ == 0 ? args.recording : args.png) = arg;
    } else if (arg == "--waterfall" || arg == "--band") {
      // Any second choice is refused, even the same one again, so "--band 3 --band 4" does not
      // quietly pick one.
      if (args.kind) {
        error = "give one of --waterfall and --band, once";
        return false;
      }
      if (arg == "--waterfall") {
        args.kind = RecordingPicture::Waterfall;
        continue;
      }
      args.kind = RecordingPicture::BandHell;
      // The bounds test comes first, so argv is not read past its end. `i` still stands on
      // "--band" here, which is why the message below looks at argv[i + 1] as well.
      if (i + 1 >= argc || !ParseSetting(argv[i + 1], 1, kViewBandCount, args.band)) {
        error = "--band needs a whole number from 1 to 25";
        if (i + 1 < argc) error += ", not '" + std::string(argv[i + 1]) + "'";
        return false;
      }
      // With "--band 13" at i = 2, this makes it 3, and the loop's own step goes on to 4.
      ++i;
    } else if (const int taken =
                   TakeShadingOption(argc, argv, i, args.sensitivity, args.threshold, error)) {
      // A result of 1 needs nothing more, the value being stored already; 0 goes on to the unknown
      // option below.
      if (taken < 0) return false;
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Counted only after the loop, so options may stand before, between or after the two names.
  if (positional != 2) {
    error = "expected STORE.dat OUT.png";
    return false;
  }
  if (!args.kind) {
    error = "say which picture: --waterfall or --band N";
    return false;
  }
  return true;
}

}  // namespace

int RunView(int argc, char** argv) {
  // Asked before parsing, so that --help works without the two file names and leaves with status
  // 0.
  if (app::AsksForHelp(argc, argv)) {
    ViewUsage(std::cout);
    return 0;
  }
  ViewArguments args;
  std::string error;
  if (!ParseViewArguments(argc, argv, args, error)) {
    std::cerr << "tarnwick-cli view: " << error << " (try tarnwick-cli view --help)\n";
    return 2;
  }
  if (!app::OutputNameFits(args.png, ".png")) {
    std::cerr << "tarnwick-cli view: " << app::WrongExtensionError(args.png, "PNG picture", ".png")
              << "\n";
    return 2;
  }
  if (const std::string refusal = TerminalOutputError(args.png, "PNG picture"); !refusal.empty()) {
    std::cerr << "tarnwick-cli view: " << refusal << "\n";
    return 2;
  }
  if (const std::string refusal = TerminalInputError(args.recording, "recording");
      !refusal.empty()) {
    std::cerr << "tarnwick-cli view: " << refusal << "\n";
    return 2;
  }
  // Must outlive the rendering, which reads the file by its path: the destructor removes the copy
  // of the standard input, on the early returns as well.
  InputFile in;
  if (!in.Open(args.recording, error)) {
    std::cerr << "tarnwick-cli view: " << error << "\n";
    return 1;
  }
  const OfflineViewResult render =
      RenderRecordingView(in.Path(), *args.kind, args.band, args.sensitivity, args.threshold);
  // Without a picture, `render.error` says why. It may quote the temporary copy's path, so it goes
  // through Shown first.
  if (!render.picture) {
    std::cerr << "tarnwick-cli view: " << in.Shown(render.error) << "\n";
    return 1;
  }
  if (!SavePng(ImageOf(*render.picture), args.png, error)) {
    std::cerr << "tarnwick-cli view: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tarnwick::cli
