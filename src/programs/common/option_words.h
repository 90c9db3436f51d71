// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::app {

// A command line's words with every "--name=value" taken apart into "--name" and "value", so
// that both spellings mean the same to the parsers. "--" itself, every word after it (which
// the parsers take as they stand: "--" ends the options), and a word that is not an option stay
// as they are.
struct OptionWords {
  std::vector<std::string> words;
  std::string error;  // set when a switch that takes no value was given one ("--ticks=1")
};

OptionWords SplitOptionWords(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> switches);

// Whether "--help" (or "-h") stands among the options, before any "--".
bool AsksForHelp(int argc, const char* const* argv);

// The word that stands for the standard output (or, for an input, the standard input), as in
// sox and most tools of the shell.
inline constexpr std::string_view kStandardStream = "-";

// Whether an output's name suits the kind of file written there: true when the name ends in
// `extension` (".wav", any case), for the standard output ("-"), and for an existing FIFO or
// device, whose names say nothing of what flows through them. "cq.png" for a WAV file is a
// slip of the operator's that would leave audio under a picture's name, and "cq" (the extension
// forgotten) one that leaves a file no player or viewer recognises: both are refused alike.
bool OutputNameFits(std::string_view path, std::string_view extension);

// The usage mistake of an output whose name says another kind of file than the one written:
// "out.png is not a name for the WAV file written; give it the extension .wav".
std::string WrongExtensionError(std::string_view path, std::string_view kind,
                                std::string_view extension);

}  // namespace tarnwick::app
