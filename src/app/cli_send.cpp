#include <unistd.h>

#include <chrono>
#include <cstdint>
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
         "station drops them.\n"
         "Audio past 4 GiB (a long text at a slow speed) is written as RF64, the WAV form\n"
         "with 64-bit sizes. On a terminal, a long send shows how far it has come.\n";
}

int Fail(const std::string& message) {
  std::cerr << "tarnwick-cli send: " << message << "\n";
  return 2;
}

// A long text takes minutes to render: on a terminal the operator sees it move, once a
// second after the first two, on one line that is rewritten. Nothing goes to a file or pipe.
class TerminalProgress {
 public:
  TerminalProgress() : shown_(::isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
  ~TerminalProgress() {
    if (printed_) std::cerr << "\n";
  }
  void operator()(std::int64_t done, std::int64_t total) {
    if (!shown_ || (done & 63) != 0 || total <= 0) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(2) || now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    printed_ = true;
    std::cerr << "\rtarnwick-cli send: " << done * 100 / total << "% (" << done << " of " << total
              << " blocks)" << std::flush;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool printed_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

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
  bool written = false;
  {
    TerminalProgress progress;
    written = WriteTransmissionWav(
        Latin1FromUtf8(text), speed, ".", out, error,
        [&progress](std::int64_t done, std::int64_t total) { progress(done, total); });
  }
  if (!written) return Fail(error);
  return 0;
}

}  // namespace tarnwick::cli
