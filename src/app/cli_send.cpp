#include <iostream>
#include <string>
#include <string_view>

#include "app/cli_commands.h"
#include "transmitter/latin1_text.h"
#include "transmitter/transmission_render.h"

namespace tarnwick::cli {

namespace {

void SendUsage(std::ostream& out) {
  out << "usage: tarnwick-cli send \"TEXT\" OUT.wav [--speed 1|2|4]\n"
         "Writes the audio the station plays for TEXT from Tx ON on, as a 16-bit mono WAV\n"
         "file at 11025 samples/s: two silent blocks, one more silent block while the first\n"
         "character is taken, one block (4096 samples) per Hell element until TEXT is sent,\n"
         "then one silent block.\n"
         "  --speed 1   2 Chars/min (the default)\n"
         "  --speed 2   1 Char/min\n"
         "  --speed 4   0.5 Char/min\n"
         "TEXT goes out as given, as from a text file: lower-case letters are not made\n"
         "capitals (a lower-case n has a glyph of its own). Characters without a glyph (line\n"
         "breaks, tabs, anything outside the printable ASCII characters) are dropped, as the\n"
         "station drops them.\n";
}

int Fail(const std::string& message) {
  std::cerr << "tarnwick-cli send: " << message << "\n";
  return 2;
}

}  // namespace

int RunSend(int argc, char** argv) {
  std::string text;
  std::string out;
  int speed = 1;
  int positional = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      SendUsage(std::cout);
      return 0;
    }
    if (arg == "--speed") {
      if (i + 1 >= argc) return Fail("--speed needs a value: 1, 2 or 4");
      const std::string_view value = argv[++i];
      if (value == "1") {
        speed = 1;
      } else if (value == "2") {
        speed = 2;
      } else if (value == "4") {
        speed = 4;
      } else {
        return Fail("--speed must be 1, 2 or 4, not '" + std::string(value) + "'");
      }
      continue;
    }
    if (arg.size() > 1 && arg.substr(0, 2) == "--") {
      return Fail("unknown option '" + std::string(arg) + "' (try --help)");
    }
    if (positional == 0) {
      text = arg;
    } else if (positional == 1) {
      out = arg;
    } else {
      return Fail("too many arguments (try --help)");
    }
    ++positional;
  }
  if (positional < 2) return Fail("needs \"TEXT\" and OUT.wav (try --help)");
  if (out.empty()) return Fail("the output file name is empty");

  std::string error;
  if (!WriteTransmissionWav(Latin1FromUtf8(text), speed, ".", out, error)) return Fail(error);
  return 0;
}

}  // namespace tarnwick::cli
