// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "programs/cli/cli_commands.h"
#include "programs/common/option_words.h"
#include "programs/version.h"

namespace {

// Picks the command named by the first argument and runs it with the words that follow. The main
// function answers help and version itself, looks the name up, splits options joined to their
// value with "=", and passes the command a new argument array in the form of argv. The command's
// return value becomes the exit status of the process.
void Usage(std::ostream& out) {
  out << "usage: tarnwick-cli COMMAND ARGS...\n"
         "  record IN.wav OUT.dat [--channel N]\n"
         "                             spectrum records of every whole block, as the station\n"
         "                             would record them live\n"
         "  hell IN.wav OUT.png [--sensitivity P] [--threshold T | --deep] [--channel N]\n"
         "                             the ten Hell channels of the whole file as a picture,\n"
         "                             or its deep view for weak signals\n"
         "  level IN.wav [--sensitivity P] [--channel N]\n"
         "                             the input level of the whole file, as the station's\n"
         "                             overload lamp tells it\n"
         "  send \"TEXT\" OUT.wav [--speed 1|2|4] [--level DB [--noise DB]]\n"
         "                             the audio the station transmits for TEXT\n"
         "  ident CALLSIGN OUT.wav [--ticks]\n"
         "                             the station's audio Morse identification\n"
         "  view STORE.dat OUT.png (--waterfall | --band N) [--sensitivity P] [--threshold T]\n"
         "                             the recording view's picture of a recording\n"
         "IN.wav is any recording libsndfile reads (WAV, FLAC, Ogg, ...) at any rate, heard\n"
         "as 16-bit mono at 11025 samples/s; --channel N takes its channel N alone. An\n"
         "option's value may also be joined to it with '=': --speed=4. A file named - is\n"
         "the standard output, or the standard input for the file a command reads; --\n"
         "ends the options.\n"
         "`tarnwick-cli COMMAND --help` tells more of one command; --version shows the\n"
         "version.\n"
         "Exit status:\n"
         "  0  done\n"
         "  1  a job that failed: a file that cannot be read or written\n"
         "  2  a mistake in the command line\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Without a command the usage text is an error message, so it goes to stderr with status 2; when
  // asked for, it goes to stdout with status 0.
  if (argc < 2) {
    Usage(std::cerr);
    return 2;
  }
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    Usage(std::cout);
    return 0;
  }
  if (command == "--version") {
    std::cout << "tarnwick-cli " << tarnwick::kVersion << "\n";
    return 0;
  }
  // Stays null when no name matches, which is how an unknown command is told below.
  int (*run)(int, char**) = nullptr;
  if (command == "record") run = tarnwick::cli::RunRecord;
  if (command == "hell") run = tarnwick::cli::RunHell;
  if (command == "level") run = tarnwick::cli::RunLevel;
  if (command == "send") run = tarnwick::cli::RunSend;
  if (command == "ident") run = tarnwick::cli::RunIdent;
  if (command == "view") run = tarnwick::cli::RunView;
  if (run == nullptr) {
    std::cerr << "tarnwick-cli: unknown command '" << command << "' (try --help)\n";
    return 2;
  }
  // "--speed=2" means what "--speed 2" means.
  tarnwick::app::OptionWords split =
      tarnwick::app::SplitOptionWords(argc - 2, argv + 2, {"--help", "--ticks", "--waterfall"});
  // The first two words, program and command, are left out of the split. For send HI a.wav
  // --speed=2 that leaves three words, which become four: HI, a.wav, --speed and 2.
  if (!split.error.empty()) {
    std::cerr << "tarnwick-cli " << command << ": " << split.error << " (try --help)\n";
    return 2;
  }
  std::vector<char*> words;
  // The pointers lead into the strings held by split, which must therefore outlive the call and
  // not be changed or moved before it. The loop goes by reference for the same reason: a copy
  // would be gone after its turn.
  for (std::string& word : split.words) words.push_back(word.data());
  // Ends the array with a null pointer, as argv ends. The count passed below comes from
  // split.words and so leaves it out.
  words.push_back(nullptr);
  return run(static_cast<int>(split.words.size()), words.data());
}
