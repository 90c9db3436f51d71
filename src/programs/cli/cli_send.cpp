// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "programs/cli/cli_commands.h"
#include "programs/cli/cli_streams.h"
#include "programs/common/option_words.h"
#include "station/transmission_render.h"
#include "transmitter/air_path.h"
#include "transmitter/block_synthesis.h"
#include "transmitter/hell_font.h"
#include "transmitter/latin1_text.h"

namespace tarnwick::cli {

namespace {

// Renders a text as the audio the station would transmit, optionally at a chosen level and in
// noise, and writes it as a WAV file. RunSend parses the words, converts the text to Latin-1,
// reports the characters that have no glyph, builds an AirPath if a level was given and calls
// WriteTransmissionWav, which reports its progress to TerminalProgress. Notes, progress and errors
// go to stderr, because stdout may carry the audio. Mistakes in the command line return 2 and a
// failed write returns 1.
void SendUsage(std::ostream& out) {
  out << "usage: tarnwick-cli send \"TEXT\" OUT.wav [--speed 1|2|4] [--level DB [--noise DB]]\n"
         "Writes the audio the station plays for TEXT from Tx ON on, as a 16-bit mono WAV\n"
         "file at 11025 samples/s: two silent blocks, one more silent block while the first\n"
         "character is taken, one block (4096 samples) per Hell element until TEXT is sent,\n"
         "then one silent block.\n"
         "  --speed 1   2 Chars/min (the default)\n"
         "  --speed 2   1 Char/min\n"
         "  --speed 4   0.5 Char/min\n"
         "  --level DB  as a far station hears it: the tone DB decibels under full scale\n"
         "              (0 is a sine whose peaks reach the 16-bit limit), in white noise\n"
         "  --noise DB  the noise's level on the same scale, as the RMS of a sine that loud\n"
         "              (default -30 with --level); --noise alone adds noise to the\n"
         "              station's own level (about -1)\n"
         "Both levels are from -120 to 0. Their difference is the signal-to-noise ratio over\n"
         "the whole audio band; in one 2.7 Hz line of the station's spectrum the tone stands\n"
         "33 dB higher. --level -50 --noise -30 is a weak but readable signal. The noise is\n"
         "the same in every run.\n"
         "TEXT goes out as given, as from a text file: lower-case letters are not made\n"
         "capitals (a lower-case n has a glyph of its own). Characters without a glyph (line\n"
         "breaks, tabs, anything outside the printable ASCII characters) are dropped, as the\n"
         "station drops them.\n"
         "Audio past 4 GiB (a long text at a slow speed) is written as RF64, the WAV form\n"
         "with 64-bit sizes. On a terminal, a long send shows how far it has come.\n"
         "OUT.wav may be \"-\", the standard output; there, as into a FIFO, the header holds\n"
         "the length from the start. \"--\" ends the options: send -- \"--TEXT\" OUT.wav.\n";
}

// A mistake in the command line.
int Usage(const std::string& message) {
  std::cerr << "tarnwick-cli send: " << message << "\n";
  return 2;
}

// A job that could not be done.
int Failed(const std::string& message) {
  std::cerr << "tarnwick-cli send: " << message << "\n";
  return 1;
}

// One character of the window's 8-bit text as the operator typed it: the Latin-1 letters in
// UTF-8, the rest as an escape.
std::string Shown(unsigned char code) {
  if (code == '\n') return "\\n";
  if (code == '\r') return "\\r";
  if (code == '\t') return "\\t";
  // 0x7F is what a character with no 8-bit form became.
  if (code == 0x7F) return "a character outside Latin-1";
  // Control codes, both below 0x20 and from 0x80 to 0x9F, could act on the terminal instead of
  // showing, so they are spelled in hexadecimal: 0x9B gives 9 from the high four bits and B from
  // the low four, hence \x9B.
  if (code < 0x20 || (code >= 0x80 && code < 0xA0)) {
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[code >> 4] + kHex[code & 15];
  }
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  // Codes from 0xA0 to 0xFF take exactly two bytes in UTF-8. For 0xE9 the top two bits give 0xC3
  // and the low six give 0xA9.
  return std::string{static_cast<char>(0xC0 | (code >> 6)),
                     static_cast<char>(0x80 | (code & 0x3F))};
}

// The characters the station will drop because the font has no glyph for them, each told
// once, in the order they first stand in the text; empty when none is dropped.
std::string DroppedCharacters(std::string_view latin1, int& count) {
  bool told[256] = {};
  std::string list;
  count = 0;
  for (char c : latin1) {
    // A plain char may be signed; without the cast a letter above 0x7F could become a negative
    // index into told.
    const auto code = static_cast<unsigned char>(c);
    // A space is sent as a gap, so it never counts as dropped, whatever the font holds for it.
    if (code == ' ' || GlyphOf(code) != nullptr) continue;
    // Counts every occurrence, while the list names a character once: two tabs in a text give a
    // count of 2 and a single '\t'.
    ++count;
    if (told[code]) continue;
    told[code] = true;
    if (!list.empty()) list += ", ";
    list += '\'';
    list += Shown(code);
    list += '\'';
  }
  return list;
}

// A long text takes minutes to render: on a terminal the operator sees it move, once a
// second after the first two, on one line that is rewritten. Nothing goes to a file or pipe.
class TerminalProgress {
 public:
  TerminalProgress() : shown_(::isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
  // Ends the rewritten line, so that what is printed next starts on a line of its own. Nothing is
  // added if no progress was shown.
  ~TerminalProgress() {
    if (printed_) std::cerr << "\n";
  }
  void operator()(std::int64_t done, std::int64_t total) {
    // Looks at the clock just once in 64 blocks, to keep the cost low. A total of zero or less is
    // turned away before the division below.
    if (!shown_ || (done & 63) != 0 || total <= 0) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(2) || now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    printed_ = true;
    // The carriage return goes back to the start of the line, so the new text covers the old. The
    // product is taken before the division to keep whole percents: 640 of 6400 gives 10.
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

// A level in dB from -120 to 0.
bool ParseLevel(std::string_view text, double& db) {
  // For an empty text strtod would stop where it started, which is also the end, and the test
  // below would let it pass as 0 dB.
  if (text.empty()) return false;
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole text must be a number, so "-30dB" is refused for what follows it. Words that strtod
  // reads as infinity or not-a-number are refused as well.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
  // Both limits are allowed values. db is written after the last test, so a refused text leaves it
  // unchanged.
  if (value < kMinAirLevelDb || value > kMaxAirLevelDb) return false;
  db = value;
  return true;
}

}  // namespace

int RunSend(int argc, char** argv) {
  std::string text;
  std::string out;
  int speed = 1;
  // Left empty unless given, as a missing level is filled in differently depending on whether the
  // other one is present.
  std::optional<double> level;
  std::optional<double> noise;
  int positional = 0;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded) {
      // After "--" every word is a text or a file name, however it begins.
    } else if (arg == "--") {
      optionsEnded = true;
      continue;
    } else if (arg == "--help" || arg == "-h") {
      SendUsage(std::cout);
      return 0;
    } else if (arg == "--speed") {
      if (i + 1 >= argc) return Usage("--speed needs a value: 1, 2 or 4");
      const std::string_view value = argv[++i];
      if (value == "1") {
        speed = 1;
      } else if (value == "2") {
        speed = 2;
      } else if (value == "4") {
        speed = 4;
      } else {
        return Usage("--speed must be 1, 2 or 4, not '" + std::string(value) + "'");
      }
      continue;
    } else if (arg == "--level" || arg == "--noise") {
      double db = 0.0;
      // The value is taken by its position and not by its look, so the minus sign of "-30" does
      // not make it an option.
      if (i + 1 >= argc || !ParseLevel(argv[i + 1], db)) {
        return Usage(std::string(arg) + " needs a level in dB from -120 to 0" +
                     (i + 1 < argc ? ", not '" + std::string(argv[i + 1]) + "'" : ""));
      }
      // Steps over the value after the message above has had its chance to quote it from the next
      // position.
      ++i;
      (arg == "--level" ? level : noise) = db;
      continue;
    } else if (arg.starts_with("--")) {
      return Usage("unknown option '" + std::string(arg) + "' (try --help)");
    }
    // Options have left by continue, so what arrives here is the text, then the output file; a
    // third word is an error.
    if (positional == 0) {
      text = arg;
    } else if (positional == 1) {
      out = arg;
    } else {
      return Usage("too many arguments (try --help)");
    }
    ++positional;
  }
  if (positional < 2) return Usage("needs \"TEXT\" and OUT.wav (try --help)");
  if (out.empty()) return Usage("the output file name is empty");
  if (!app::OutputNameFits(out, ".wav")) {
    return Usage(app::WrongExtensionError(out, "WAV file", ".wav"));
  }
  if (const std::string error = TerminalOutputError(out, "WAV file"); !error.empty()) {
    return Usage(error);
  }

  const std::string latin1 = Latin1FromUtf8(text);
  int dropped = 0;
  const std::string droppedList = DroppedCharacters(latin1, dropped);
  // A transmission of nothing is three silent blocks: surely not what was meant.
  if (latin1.empty()) return Usage("the text is empty: give the text to send");
  // Must follow the test for an empty text, where 0 would equal 0 and give the wrong message.
  // Spaces are not counted as dropped, so a text of spaces alone passes.
  if (dropped == static_cast<int>(latin1.size())) {
    return Usage("the text has no character the station can send: " + droppedList);
  }
  // Some characters can still be sent, so this is a note and not a refusal.
  if (dropped > 0) {
    std::cerr << "tarnwick-cli send: " << dropped
              << " character(s) without a glyph are dropped, as the station drops them: "
              << droppedList << "\n";
  }

  std::optional<AirPath> air;
  if (level || noise) {
    // The station's tone amplitude in decibels under the 16-bit peak, used when --noise comes
    // without --level. An amplitude of half the peak would give about -6 dB.
    const double stationLevel = 20.0 * std::log10(kToneAmplitude / 32767.0);
    // The option not given takes its default: --level -50 alone puts the tone 20 dB under noise at
    // -30.
    air.emplace(level.value_or(stationLevel), noise.value_or(kDefaultAirNoiseDb));
  }

  std::string error;
  bool written = false;
  {
    // The inner scope destroys progress before the result is looked at, so its line is ended
    // before an error is printed.
    TerminalProgress progress;
    written = WriteTransmissionWav(
        latin1, speed, ".", out, error,
        [&progress](std::int64_t done, std::int64_t total) { progress(done, total); },
        air ? &*air : nullptr);
  }
  // The writer gets a null air path when neither level was given; either way a failure ends here
  // with its own message and status 1.
  if (!written) return Failed(error);
  return 0;
}

}  // namespace tarnwick::cli
