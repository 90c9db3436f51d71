// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/station_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "audio/wav/block_pacer.h"
#include "audio/wav/rate_converter.h"
#include "keying/ptt_choice.h"
#include "programs/common/option_words.h"
#include "publish/uploads/grab_command.h"
#include "state/configuration.h"

namespace tarnwick::app {

// Turns the command line into a StationOptions, or into one line of error text that the caller
// must test before using the options. Joined values are split off first, then one loop reads a
// word at a time: a flag sets its field and moves on, while an option with a value points at a
// string, takes the next word into it and converts it if need be. A bad word or value ends the
// reading at once. Combinations of options are judged only after the loop, so the order on the
// command line does not matter to them.
const char* const kStationUsage =
    "usage: tarnwick [OPTION]...\n"
    "The station: receives slow Hell through the sound card and transmits it.\n"
    "  --folder DIR             where QUAMBIX.INI and store.dat live (default: the working\n"
    "                           directory)\n"
    "  --capture-wav FILE       receive from a recording instead of the sound card: WAV (8,\n"
    "                           16, 24, 32 bits or float), FLAC, Ogg and whatever libsndfile\n"
    "                           reads, at any rate, converted to 16-bit mono at 11025\n"
    "                           samples/s\n"
    "  --channel N              the recording's channel N alone (1 is the left), instead of\n"
    "                           all its channels mixed\n"
    "  --capture-raw FILE|-     receive raw signed 16-bit little-endian mono samples from a\n"
    "                           pipe, a FIFO or a file (- is the standard input) instead of\n"
    "                           the sound card: rtl_fm -M usb -f 10.1387M -s 11025 - |\n"
    "                           tarnwick --capture-raw -. A pipe or FIFO is paced by its\n"
    "                           writer; a file as --capture-wav is\n"
    "  --capture-rate HZ        the raw samples' rate (default 11025), converted to 11025\n"
    "  --pace N|max             play that file N times faster than real time (default 1), or\n"
    "                           as fast as the station analyses it; no block is ever lost\n"
    "  --playback-wav FILE      write the transmitted audio to a WAV file instead of the sound\n"
    "                           card\n"
    "  --input-device NAME|N    the sound card input, by name or number (see --list-devices)\n"
    "  --output-device NAME|N   the sound card output, by name or number\n"
    "  --callsign CALL          the callsign for this run (its Morse ident), instead of the one\n"
    "                           QUAMBIX.INI holds; one word of at most 14 characters\n"
    "  --ptt KEYER              what keys the transmitter for this run, instead of the\n"
    "                           settings: none, serial:DEVICE (COM1, USB0, /dev/serial/by-id/..;\n"
    "                           RTS is PTT, DTR the key line), rigctld:HOST:PORT (the rig's own\n"
    "                           PTT through Hamlib's rigctld), hamlib:MODEL:DEVICE[:BAUD] (the\n"
    "                           rig's PTT through Hamlib's driver; rigctl -l lists the models),\n"
    "                           cm108:DEVICE (a CM108 sound interface's PTT, /dev/hidrawN)\n"
    "  --scale F                draw the window at this zoom, from 0.5 to 8, as far as the\n"
    "                           screen holds it (default: fit the window; 1 is the layout's\n"
    "                           own size)\n"
    "  --grab DIR               save the Hell display, its deep view and a waterfall of its\n"
    "                           band as PNG files in DIR at the end of each grab period and\n"
    "                           at exit, named by the period's UTC start and as\n"
    "                           latest-hell.png, latest-deep.png and latest-waterfall.png;\n"
    "                           latest-stack.png and latest-24h.png too\n"
    "  --grab-every MINUTES     the grab period (default 10), kept to the clock: a period of\n"
    "                           N minutes starts at a multiple of N past the hour, UTC\n"
    "  --grab-keep DAYS         remove the pictures --grab saved more than DAYS days ago\n"
    "  --grab-qrss              the waterfall in lines 0.17 Hz apart, for QRSS and DFCW,\n"
    "                           instead of 0.67 Hz\n"
    "  --grab-upload URL        send the latest pictures after each grab to the folder URL\n"
    "                           (sftp://, ftp://, ftps://, http(s):// PUT); the key, netrc and\n"
    "                           known hosts are named in tarnwick.conf, never in the URL\n"
    "  --grab-upload-all        send the time-named pictures too\n"
    "  --grab-command CMD       run CMD after each grab with the new files' paths after its\n"
    "                           words (split as a shell splits them, run without a shell)\n"
    "  --serve [ADDR:]PORT      serve a read-only page of the station's pictures and state;\n"
    "                           on 127.0.0.1 (this machine only) unless an address is given\n"
    "  --desktop                as started from the desktop menu: keep the files in\n"
    "                           $XDG_DATA_HOME/tarnwick (made on first start)\n"
    "  --headless               run with no window and no display (a service, a computer\n"
    "                           with no screen): receiving, recording, the schedule, grabs and\n"
    "                           the page as with the window; what a box would say goes to stderr\n"
    "  --record                 start recording into store.dat at start-up, as Record does\n"
    "  --list-devices           list the sound devices and exit\n"
    "  --version                show the version and exit\n"
    "  --help                   show this text and exit\n"
    "An option's value may also be joined to it with '=': --scale=2. -- ends the options.\n"
    "Exit status:\n"
    "  0      the station was closed\n"
    "  1      the transmitted audio could not all be written to the --playback-wav file,\n"
    "         or there is no display to show the window on\n"
    "  2      the station could not start: the command line, a folder, a sound device or\n"
    "         file, or a --serve port it cannot use\n"
    "  128+N  ended by signal N as Exit ends it: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP\n";

namespace {

// A positive, finite number, written whole.
bool ParsePositive(const std::string& text, double& number) {
  // The whole-text test below would let empty text through, because strtod then stops at the
  // start, which is also the end.
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text: "10x" stops at the x and is refused. A range error
  // such as "1e999" is caught by errno.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // strtod also reads "inf" and "nan". NaN compares false with everything, so the test against
  // zero alone would accept it.
  if (!std::isfinite(value) || value <= 0.0) return false;
  // Written only on success, so a caller that passes an option's own field keeps the default there
  // when the text is refused.
  number = value;
  return true;
}

// As fast as the station analyses: the file then waits only for the station.
bool ParsePace(const std::string& text, double& pace) {
  // Only the exact word "max" takes the other branch; "Max" goes to the number parser and is
  // refused.
  if (text != "max") return ParsePositive(text, pace);
  pace = kMaxPace;
  return true;
}

}  // namespace

// Only composes the path; making the folder is left to the caller. With XDG_DATA_HOME "data" and
// HOME "/home/op" the first is skipped as relative and the result is
// /home/op/.local/share/tarnwick. An unset variable arrives as null, and an empty one fails the
// test for a leading slash just as a relative one does.
std::filesystem::path DesktopFolder(const char* xdgDataHome, const char* home) {
  // Relative values are to be ignored: they would depend on where the menu started us.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::filesystem::path(xdgDataHome) / "tarnwick";
  }
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "tarnwick";
  }
  // The empty path is the caller's sign that neither variable could be used.
  return {};
}

// Options read before an error stay filled in the result, so a non-empty error means that the
// options are incomplete or contradictory, not that they are blank.
ParsedOptions ParseStationOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  StationOptions& o = parsed.options;
  // The value cannot tell whether the option was given: "--grab-every 10" equals the default. The
  // checks after the loop need to know, hence a flag here and another for the capture rate.
  bool gaveGrabEvery = false;
  bool gaveCaptureRate = false;
  // "--pace=max" means what "--pace max" means.
  const OptionWords split =
      SplitOptionWords(argc, argv,
                       {"--help", "--list-devices", "--version", "--desktop", "--headless",
                        "--record", "--grab-qrss", "--grab-upload-all"});
  if (!split.error.empty()) {
    parsed.error = split.error;
    return parsed;
  }
  const std::vector<std::string>& words = split.words;
  // From here argc counts the split words, which can be more than the arguments passed in:
  // "--scale=2" is one argument but two words. The loop's bounds and its look at the next word
  // depend on this count.
  argc = static_cast<int>(words.size());
  for (int i = 0; i < argc; ++i) {
    // A view of the option's own word in the split list, so it still names the option after the
    // index has moved on to the value.
    const std::string_view arg = words[i];
    // "--" ends the options; the station takes no other words.
    if (arg == "--") {
      // A closing "--" with nothing behind it is accepted; the first word after it is the one
      // reported.
      if (i + 1 < argc) {
        parsed.error = "unexpected argument '" + words[i + 1] + "'";
        return parsed;
      }
      break;
    }
    // Help does not end the reading: a wrong word later on the line still sets the error, and main
    // looks at the error before it looks at help.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--list-devices") {
      o.listDevices = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    if (arg == "--desktop") {
      o.desktop = true;
      continue;
    }
    if (arg == "--grab-qrss") {
      o.grabQrss = true;
      continue;
    }
    if (arg == "--headless") {
      o.headless = true;
      continue;
    }
    if (arg == "--record") {
      o.record = true;
      continue;
    }
    if (arg == "--grab-upload-all") {
      o.grabUploadAll = true;
      continue;
    }
    // Each name is compared whole, so at most one line below sets the target. It points either at
    // a field that takes the text as it stands, or at a string local to this pass whose text is
    // converted further down. When an option is repeated, the later text replaces the earlier in
    // those fields.
    std::string* target = nullptr;
    if (arg == "--capture-wav") target = &o.sound.captureWav;
    if (arg == "--capture-raw") target = &o.sound.captureRaw;
    std::string rate;
    if (arg == "--capture-rate") target = &rate;
    if (arg == "--playback-wav") target = &o.sound.playbackWav;
    if (arg == "--input-device") target = &o.sound.inputDevice;
    if (arg == "--output-device") target = &o.sound.outputDevice;
    if (arg == "--folder") target = &o.folder;
    std::string pace;
    if (arg == "--pace") target = &pace;
    std::string scale;
    if (arg == "--scale") target = &scale;
    if (arg == "--grab") target = &o.grabFolder;
    std::string every;
    if (arg == "--grab-every") target = &every;
    std::string keep;
    if (arg == "--grab-keep") target = &keep;
    std::string serve;
    if (arg == "--serve") target = &serve;
    std::string ptt;
    if (arg == "--ptt") target = &ptt;
    std::string callsign;
    if (arg == "--callsign") target = &callsign;
    std::string channel;
    if (arg == "--channel") target = &channel;
    std::string upload;
    if (arg == "--grab-upload") target = &upload;
    std::string command;
    if (arg == "--grab-command") target = &command;
    // Reached by a misspelt option and by a plain word alike, since the station takes no
    // positional arguments.
    if (target == nullptr) {
      parsed.error = "unknown option '" + std::string(arg) + "'";
      return parsed;
    }
    // An empty value counts as a missing one, which lets the checks after the loop read an empty
    // string as "not given". The word is not examined otherwise, so one that begins with a dash is
    // taken as the value; "--capture-raw -" relies on that.
    if (i + 1 >= argc || words[i + 1].empty()) {
      parsed.error = std::string(arg) + " needs a value";
      return parsed;
    }
    *target = words[++i];
    // Accumulated with "or", because this line runs for every option with a value and a later one
    // must not clear the flag.
    gaveGrabEvery = gaveGrabEvery || arg == "--grab-every";
    // The option's name is tested first: for other options the pace text is empty, and parsing it
    // would report an error that nobody made. The conversions below are guarded in the same way.
    if (arg == "--pace" && !ParsePace(pace, o.sound.pace)) {
      parsed.error = "--pace needs a number above 0 or max, not '" + pace + "'";
      return parsed;
    }
    // Keeps an explicit "--pace 1" apart from the default of the same value.
    o.sound.paceGiven = o.sound.paceGiven || arg == "--pace";
    if (arg == "--capture-rate") {
      double hertz = 0.0;
      // Whole means whole in value, not in spelling: "1.1025e4" passes as 11025, while "11025.5"
      // differs from its floor and is refused. The range is tested before the cast to int below,
      // so the cast meets only values within the limits.
      if (!ParsePositive(rate, hertz) || hertz != std::floor(hertz) || hertz < kMinInputRate ||
          hertz > kMaxInputRate) {
        parsed.error = "--capture-rate needs a whole number of samples a second from " +
                       std::to_string(kMinInputRate) + " to " + std::to_string(kMaxInputRate) +
                       ", not '" + rate + "'";
        return parsed;
      }
      o.sound.captureRate = static_cast<int>(hertz);
      gaveCaptureRate = true;
    }
    if (arg == "--scale") {
      double zoom = 0.0;
      // Both limits are allowed. The message spells them out as 0.5 and 8, and so does the help
      // text, so a change to kMinScale or kMaxScale has to be made in those places too.
      if (!ParsePositive(scale, zoom) || zoom < kMinScale || zoom > kMaxScale) {
        parsed.error = "--scale needs a number from 0.5 to 8, not '" + scale + "'";
        return parsed;
      }
      o.scale = zoom;
    }
    // Parsed straight into the option. Fractions are accepted, so "0.5" is a period of half a
    // minute.
    if (arg == "--grab-every" && !ParsePositive(every, o.grabEveryMinutes)) {
      parsed.error = "--grab-every needs a number of minutes above 0, not '" + every + "'";
      return parsed;
    }
    // Zero is refused here, which leaves the field's default of 0 to mean that everything is kept
    // and the option was not given.
    if (arg == "--grab-keep" && !ParsePositive(keep, o.grabKeepDays)) {
      parsed.error = "--grab-keep needs a number of days above 0, not '" + keep + "'";
      return parsed;
    }
    if (arg == "--channel") {
      double number = 0.0;
      // Zero is refused, so a channel above 0 later means that one was chosen. The upper limit
      // keeps the cast to int in range; whether the recording has that channel is not checked
      // here.
      if (!ParsePositive(channel, number) || number != std::floor(number) || number > 1024) {
        parsed.error = "--channel needs a channel's number from 1, not '" + channel + "'";
        return parsed;
      }
      o.sound.captureChannel = static_cast<int>(number);
    }
    if (arg == "--callsign") {
      std::string call;
      // An empty result is refused even when the conversion succeeds, so the optional callsign,
      // once set, holds a real word.
      if (!CallsignOfBox(callsign, call) || call.empty()) {
        parsed.error = "--callsign needs one word of at most 14 characters, not '" + callsign + "'";
        return parsed;
      }
      o.callsign = call;
    }
    if (arg == "--ptt") {
      PttChoice choice;
      // The parser writes its message straight into the result. It has to set one whenever it
      // returns false, or the caller would see an empty error and go on; the same holds for the
      // address, upload and command parsers below.
      if (!ParsePttChoice(ptt, choice, parsed.error)) return parsed;
      // Keeps the name rebuilt from the parsed choice, not the text as typed.
      o.ptt = PttNameOf(choice);
    }
    if (arg == "--serve") {
      ServeAddress where;
      if (!ParseServeAddress(serve, where, parsed.error)) return parsed;
      o.serve = where;
    }
    if (arg == "--grab-upload") {
      UploadTarget where;
      if (!ParseUploadTarget(upload, where, parsed.error)) return parsed;
      o.grabUpload = where;
    }
    if (arg == "--grab-command" && !SplitCommandWords(command, o.grabCommand, parsed.error)) {
      return parsed;
    }
  }
  // What goes out after a grab is what the grab saved.
  if (o.grabFolder.empty()) {
    // From here on the checks do not return, so the last one that fails decides the message. With
    // --grab-upload and --grab-upload-all but no --grab, this line sets an error and the next one
    // replaces it.
    if (o.grabUpload) parsed.error = "--grab-upload needs --grab DIR";
    if (o.grabUploadAll) parsed.error = "--grab-upload-all needs --grab DIR and --grab-upload";
    if (!o.grabCommand.empty()) parsed.error = "--grab-command needs --grab DIR";
  } else if (o.grabUploadAll && !o.grabUpload) {
    // Reached only with a folder given; without one, the message above already names both missing
    // options.
    parsed.error = "--grab-upload-all needs --grab-upload URL";
  }
  // The pictures are made for the folder and for the page.
  if (gaveGrabEvery && o.grabFolder.empty() && !o.serve) {
    parsed.error = "--grab-every needs --grab DIR or --serve";
  }
  if (o.grabKeepDays > 0.0 && o.grabFolder.empty()) parsed.error = "--grab-keep needs --grab DIR";
  if (o.grabQrss && o.grabFolder.empty() && !o.serve) {
    parsed.error = "--grab-qrss needs --grab DIR or --serve";
  }
  // There is no window to zoom.
  if (o.headless && o.scale) parsed.error = "--scale needs the window: not with --headless";
  // This also refuses a channel with --capture-raw, whose samples are mono, and with the sound
  // card.
  if (o.sound.captureChannel > 0 && o.sound.captureWav.empty()) {
    parsed.error = "--channel needs --capture-wav FILE: it chooses a channel of the recording";
  }
  if (gaveCaptureRate && o.sound.captureRaw.empty()) {
    parsed.error = "--capture-rate needs --capture-raw: a recording's header tells its own rate";
  }
  // The three sources of audio are compared in pairs. If a raw file, a recording and an input
  // device are all given, all three checks fail and the message about --input-device and
  // --capture-wav is the one left.
  if (!o.sound.captureRaw.empty() && !o.sound.captureWav.empty()) {
    parsed.error = "--capture-raw and --capture-wav both name where the audio comes from; give one";
  }
  if (!o.sound.captureRaw.empty() && !o.sound.inputDevice.empty()) {
    parsed.error =
        "--input-device and --capture-raw both name where the audio comes from; give one";
  }
  // A device beside a file would be silently ignored: the file wins, so say so instead.
  if (!o.sound.captureWav.empty() && !o.sound.inputDevice.empty()) {
    parsed.error =
        "--input-device and --capture-wav both name where the audio comes from; give one";
  }
  if (!o.sound.playbackWav.empty() && !o.sound.outputDevice.empty()) {
    parsed.error = "--output-device and --playback-wav both name where the audio goes; give one";
  }
  // Tested before the file's extension, so that the standard stream's name gets this explanation
  // and not a complaint about a missing ".wav".
  if (o.sound.playbackWav == kStandardStream) {
    parsed.error =
        "--playback-wav needs a file: the station's audio cannot go to the standard "
        "output";
  } else if (!o.sound.playbackWav.empty() && !OutputNameFits(o.sound.playbackWav, ".wav")) {
    parsed.error = WrongExtensionError(o.sound.playbackWav, "WAV file", ".wav");
  }
  return parsed;
}

}  // namespace tarnwick::app
