// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/cli/cli_support.h"
#include "programs/common/option_words.h"
#include "receiver/spectrum_record_bytes.h"
#include "receiver/wav_record.h"

namespace tarnwick::cli {

namespace {

// Turns a recording into a file of spectrum records, one per whole block up to a fixed maximum.
// RunRecord sorts the words into files and options, checks both names, opens the input and lets
// RecordWavFile do the analysis and the writing. Usage reports a mistake in the command line and
// Failed a job that went wrong; a recording cut at the maximum still counts as done, with a note
// on stderr.
void RecordUsage(std::ostream& out) {
  out << "usage: tarnwick-cli record IN.wav OUT.dat [--channel N]\n"
         "Runs every whole block of 4096 samples of IN.wav through the station's spectrum\n"
         "analysis and writes the recording a live recording\n"
         "of that audio would leave: one 1024-byte record per block (256 little-endian\n"
         "single-precision row powers, row 0 = 657 Hz first), at most 7294 records.\n"
         "A short tail of fewer than 4096 samples is not analysed. IN.wav is any recording\n"
         "libsndfile reads (WAV of 8, 16, 24, 32 bits or float, FLAC, Ogg, ...) at any rate,\n"
         "heard as 16-bit mono at 11025 samples/s: its channels mixed, or with --channel N\n"
         "channel N alone (1 is the left).\n"
         "Either file may be \"-\": IN.wav the standard input, OUT.dat the standard output.\n"
         "\"--\" ends the options.\n";
}

// A mistake in the command line.
int Usage(const std::string& message) {
  std::cerr << "tarnwick-cli record: " << message << "\n";
  return 2;
}

// A job that could not be done.
int Failed(const std::string& message) {
  std::cerr << "tarnwick-cli record: " << message << "\n";
  return 1;
}

}  // namespace

int RunRecord(int argc, char** argv) {
  // File names are gathered first and counted after the loop, so too few and too many give the
  // same message.
  std::vector<std::string> files;
  int channel = 0;
  std::string error;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      RecordUsage(std::cout);
      return 0;
    } else if (const int taken =
                   optionsEnded ? 0 : TakeChannelOption(argc, argv, i, channel, error)) {
      // The taker is skipped after "--", where the condition is 0 and the word falls through to
      // the file names. A negative result is a bad value.
      if (taken < 0) return Usage(error);
    } else if (!optionsEnded && arg.starts_with("--")) {
      return Usage("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) return Usage("expected IN.wav OUT.dat (try tarnwick-cli record --help)");
  // Refers into the vector, so nothing may be added to files from here on.
  const std::string& out = files[1];
  if (!app::OutputNameFits(out, ".dat")) {
    return Usage(app::WrongExtensionError(out, "recording", ".dat"));
  }
  if (const std::string error = TerminalOutputError(out, "recording"); !error.empty()) {
    return Usage(error);
  }
  if (const std::string error = TerminalInputError(files[0], "recording"); !error.empty()) {
    return Usage(error);
  }
  InputFile in;
  if (!in.Open(files[0], error)) return Failed(error);
  // From here problems are no longer mistakes in the command line, so they return 1. The input's
  // errors pass through Shown, which words them for the user.
  const WavRecordResult result = RecordWavFile(in.Path(), out, channel);
  if (!result.ok) return Failed(in.Shown(result.error));
  // With the maximum of 7294 records that the help text gives, 8000 blocks would leave 706 out.
  // The note goes to stderr, as stdout may be carrying the records.
  if (result.blocks > result.records) {
    std::cerr << "tarnwick-cli record: note: " << in.Shown(files[0]) << " holds " << result.blocks
              << " blocks; a recording ends after " << kMaxSpectrumRecords
              << ", so the rest is not in " << out << "\n";
  }
  return 0;
}

}  // namespace tarnwick::cli
