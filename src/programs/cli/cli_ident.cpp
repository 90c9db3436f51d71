// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <string_view>

#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/common/option_words.h"
#include "state/configuration.h"
#include "station/ident_render.h"

namespace tarnwick::cli {

namespace {

// Writes a callsign's Morse identification as a WAV file and, on request, prints its key-line
// timeline. RunIdent reads the words in one pass, checks the output name and then the callsign,
// and leaves the rendering to WriteIdentWav. The checks all come before that call, so a refused
// command line writes nothing. Mistakes go through Fail and return 2, a failed write goes through
// Failed and returns 1.
void IdentUsage(std::ostream& out) {
  out << "usage: tarnwick-cli ident CALLSIGN OUT.wav [--ticks]\n"
         "Writes the station's audio identification, \"DE \" and CALLSIGN in Morse, as a\n"
         "16-bit mono WAV file at 11025 samples/s: exactly the blocks of 4096 samples that CW\n"
         "I/D plays with no PTT port, 15 blocks (5.6 s) or, for a longer ident, 29 (10.8 s).\n"
         "  --ticks   also print the key-line timeline of a keyed ident on stdout: one line\n"
         "            of 0 and 1, one character per 67 ms tick\n"
         "CALLSIGN is one word of at most 14 characters; lower-case letters are sent as\n"
         "capitals, and characters without a Morse sign send nothing. A callsign too long for\n"
         "the ident stops at the last character that fits whole.\n"
         "OUT.wav may be \"-\", the standard output (not with --ticks). \"--\" ends the\n"
         "options.\n";
}

// A mistake in the command line.
int Fail(const std::string& message) {
  std::cerr << "tarnwick-cli ident: " << message << "\n";
  return 2;
}

// A job that could not be done.
int Failed(const std::string& message) {
  std::cerr << "tarnwick-cli ident: " << message << "\n";
  return 1;
}

// Looks for the six ASCII white-space characters, so a quoted argument such as "AB 1CD" is found
// to be more than one word.
bool HasBlank(std::string_view word) {
  return word.find_first_of(" \t\n\r\f\v") != std::string_view::npos;
}

}  // namespace

int RunIdent(int argc, char** argv) {
  std::string callsign;
  std::string out;
  bool ticks = false;
  int positional = 0;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded) {
      // After "--" every word is a callsign or a file name, however it begins.
    } else if (arg == "--") {
      optionsEnded = true;
      // Options skip the rest of the loop body, so that they are not counted as positional words.
      continue;
    } else if (arg == "--help" || arg == "-h") {
      IdentUsage(std::cout);
      return 0;
    } else if (arg == "--ticks") {
      ticks = true;
      continue;
    } else if (arg.starts_with("--")) {
      return Fail("unknown option '" + std::string(arg) + "' (try --help)");
    }
    // Reached by words after "--" and by those that match no option, a lone "-" included. The
    // first is the callsign, the second the output file, and a third is an error.
    if (positional == 0) {
      callsign = arg;
    } else if (positional == 1) {
      out = arg;
    } else {
      return Fail("too many arguments (try --help)");
    }
    ++positional;
  }
  if (positional < 2) return Fail("needs CALLSIGN and OUT.wav (try --help)");
  if (out.empty()) return Fail("the output file name is empty");
  if (!app::OutputNameFits(out, ".wav")) {
    return Fail(app::WrongExtensionError(out, "WAV file", ".wav"));
  }
  if (const std::string error = TerminalOutputError(out, "WAV file"); !error.empty()) {
    return Fail(error);
  }
  // The timeline would land among the bytes of the WAV file and spoil it, so the two cannot share
  // the standard output.
  if (ticks && out == app::kStandardStream) {
    return Fail(
        "--ticks prints on the standard output, which the WAV file takes: write the "
        "WAV file elsewhere");
  }
  if (callsign.empty()) return Fail("the callsign is empty");
  if (HasBlank(callsign)) return Fail("the callsign must be one word");
  // The size is in bytes, so a letter that takes two bytes in UTF-8 counts twice towards the
  // limit.
  if (callsign.size() > kCallsignMaxLength) {
    return Fail("the callsign has more than " + std::to_string(kCallsignMaxLength) + " characters");
  }

  std::string timeline;
  std::string error;
  // A null timeline pointer means that none was asked for. A failure returns before the line
  // below, so no timeline is printed for a file that was not written.
  if (!WriteIdentWav(callsign, out, ticks ? &timeline : nullptr, error)) return Failed(error);
  if (ticks) std::cout << timeline << "\n";
  return 0;
}

}  // namespace tarnwick::cli
