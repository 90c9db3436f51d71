// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <string_view>

#include "base/replacing_file.h"
#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/cli/cli_support.h"
#include "programs/common/option_words.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_deep_hell.h"
#include "receiver/wav_hell.h"

namespace tarnwick::cli {

namespace {

// Turns a recording into a PNG picture of its Hell channels, or of the deep view of the same band.
// RunHell answers a request for help, then has the words parsed into a HellArguments, checks both
// file names, opens the input, renders and saves. The name checks come before the input is opened,
// so a mistake in the command line costs no rendering and leaves the output alone. Mistakes in the
// command line return 2, jobs that fail return 1, and both put one line on stderr.
void HellUsage(std::ostream& out) {
  out << "usage: tarnwick-cli hell IN.wav OUT.png [--sensitivity P] [--threshold T] [--channel N]\n"
         "       tarnwick-cli hell IN.wav OUT.png --deep [--channel N]\n"
         "Paints the ten Hell channels (969 to 1022 Hz) of every whole block of 4096 samples\n"
         "of IN.wav as the station's Hell display paints them, as one PNG picture 280 pixels\n"
         "high and one column wide per 14 blocks. IN.wav is any recording libsndfile reads\n"
         "(WAV of 8, 16, 24, 32 bits or float, FLAC, Ogg, ...) at any rate, heard as the\n"
         "station hears its sound card: 16-bit mono at 11025 samples/s.\n"
         "  --sensitivity P   the Sensitivity slider, 1..100 (default 10)\n"
         "  --threshold T     the Threshold slider, 0..100 (default 0)\n"
         "  --channel N       the recording's channel N alone (1 is the left) instead of\n"
         "                    all its channels mixed\n"
         "  --deep            the deep view of the same band instead, for signals too weak\n"
         "                    for the channels: 80 lines 0.67 Hz apart, each 14 pixels high,\n"
         "                    969 Hz at the top, 1120 pixels in all; its grey scale follows\n"
         "                    the noise it measures, so the sliders have no part in it\n"
         "Either file may be \"-\": IN.wav the standard input, OUT.png the standard output.\n"
         "\"--\" ends the options.\n";
}

struct HellArguments {
  std::string wav;
  std::string png;
  int sensitivity = kStartSensitivity;
  int threshold = kStartThreshold;
  bool deep = false;
  // 0 means all channels mixed; the option itself counts from 1.
  int channel = 0;
  std::string shadingOption;  // the first slider given, to refuse it with --deep
};

// Fills `args`; on a mistake returns false with `error` set.
bool ParseHellArguments(int argc, char** argv, HellArguments& args, std::string& error) {
  int positional = 0;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" does not start with "--", so it counts as a file name and can stand for a
    // standard stream.
    if (optionsEnded || !arg.starts_with("--")) {
      // Two names are already stored, so a third word is refused here instead of overwriting the
      // picture's name.
      if (positional == 2) {
        error = "unexpected argument '" + std::string(arg) + "'";
        return false;
      }
      (positional++ == 0 ? args.wav : args.png) = arg;
    } else if (arg == "--deep") {
      args.deep = true;
    } else if (const int taken = TakeChannelOption(argc, argv, i, args.channel, error)) {
      // The option takers return 0 for an option that is not theirs, which lets the next branch
      // try it, and a negative number for a bad value, with the message already in error.
      if (taken < 0) return false;
    } else if (const int taken =
                   TakeShadingOption(argc, argv, i, args.sensitivity, args.threshold, error)) {
      if (taken < 0) return false;
      // Just the first slider is kept, as the refusal below names one option: with --threshold 5
      // --sensitivity 20 it names --threshold.
      if (args.shadingOption.empty()) args.shadingOption = arg;
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  if (positional != 2) {
    error = "expected IN.wav OUT.png";
    return false;
  }
  // Tested after the loop, so that --deep and a slider are refused together in whichever order
  // they were given.
  if (args.deep && !args.shadingOption.empty()) {
    error = args.shadingOption +
            " has no part in --deep: the deep view sets its grey scale from the noise it measures";
    return false;
  }
  return true;
}

}  // namespace

int RunHell(int argc, char** argv) {
  if (app::AsksForHelp(argc, argv)) {
    HellUsage(std::cout);
    return 0;
  }
  HellArguments args;
  std::string error;
  if (!ParseHellArguments(argc, argv, args, error)) {
    std::cerr << "tarnwick-cli hell: " << error << " (try tarnwick-cli hell --help)\n";
    return 2;
  }
  if (!app::OutputNameFits(args.png, ".png")) {
    std::cerr << "tarnwick-cli hell: " << app::WrongExtensionError(args.png, "PNG picture", ".png")
              << "\n";
    return 2;
  }
  if (const std::string refusal = TerminalOutputError(args.png, "PNG picture"); !refusal.empty()) {
    std::cerr << "tarnwick-cli hell: " << refusal << "\n";
    return 2;
  }
  // Writing the picture over the recording it is painted from would destroy that recording, so two
  // names for one file are refused.
  if (NamesSameFile(args.wav, args.png)) {
    std::cerr << "tarnwick-cli hell: " << SameFileError(args.wav, args.png) << "\n";
    return 2;
  }
  if (const std::string refusal = TerminalInputError(args.wav, "recording"); !refusal.empty()) {
    std::cerr << "tarnwick-cli hell: " << refusal << "\n";
    return 2;
  }
  InputFile in;
  if (!in.Open(args.wav, error)) {
    std::cerr << "tarnwick-cli hell: " << error << "\n";
    return 1;
  }
  const WavHellResult render =
      args.deep ? RenderDeepHellOfWav(in.Path(), args.channel)
                : RenderHellOfWav(in.Path(), args.sensitivity, args.threshold, args.channel);
  // The picture is dereferenced below, so a render without one must return here. Shown puts the
  // error in terms of the input as the user knows it.
  if (!render.picture) {
    std::cerr << "tarnwick-cli hell: " << in.Shown(render.error) << "\n";
    return 1;
  }
  if (!SavePng(ImageOf(*render.picture), args.png, error)) {
    std::cerr << "tarnwick-cli hell: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tarnwick::cli
