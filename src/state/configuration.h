// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr const char* kConfigurationFileName = "QUAMBIX.INI";
inline constexpr std::size_t kCallsignMaxLength = 14;
inline constexpr std::size_t kPortNameMaxLength = 4;
// What a missing callsign is stored as: it sends no CQ and no ident until set up.
inline constexpr std::string_view kPlaceholderCallsign = "NOCALL";

// The first two words of the configuration text. A value the text does not hold stays empty.
struct ConfigurationWords {
  std::string callsign;
  std::string port;
  int count = 0;  // how many of the two words were found
};

// Takes the first two words of a configuration text as it comes in, piece by piece, and
// keeps nothing beyond them: a huge file costs no more memory than two short words.
// Words are separated by white space (spaces, tabs, line breaks, form and vertical feeds,
// carriage returns). A callsign longer than its field is cut to the field. A port word longer
// than its field is kept one character longer than any port name, so it can never be taken
// for another, valid port (a cut "COM10" would open COM1 and might key another radio): it is
// refused when opened, like any unknown name.
class ConfigurationScanner {
 public:
  void Feed(std::string_view piece);
  // Both words have been read whole; nothing more is needed.
  bool Done() const { return words_.count == 2; }
  // The words read, a word running to the end of the text counted as whole.
  ConfigurationWords Finish() const;

 private:
  ConfigurationWords words_;
  bool inWord_ = false;
};

ConfigurationWords ParseConfiguration(std::string_view text);

// Reads the first two words of the configuration file, and no more of it. False, with `words`
// untouched, when the file is missing, cannot be read or is not a regular file (a FIFO or a
// device would hang or flood the station).
bool ReadConfigurationWords(const std::filesystem::path& path, ConfigurationWords& words);

// The callsign typed into the Set-Up panel's box (or given for one run on the command line),
// without the white space around it and in capitals, as the box types them; empty for a box
// of nothing else. False when it is not one word of at most 14 characters: a blank inside
// would make its second word the port, and merging the words or cutting a long one would give
// another station's call.
bool CallsignOfBox(std::string_view box, std::string& callsign);

// A callsign as the station sends it: the letters a to z in capitals. The font's small letters
// are glyphs of their own, which a receiving station does not read as the call ("g4abc" came
// out as "g4abn"), and a "nocall" would pass for a callsign set up.
std::string CallsignInCapitals(std::string_view callsign);

// The text the Set-Up panel stores for a callsign taken by CallsignOfBox and the port chosen:
// the callsign, one space and the port. An empty callsign stores "NOCALL", two spaces and the
// port.
std::string ConfigurationText(std::string_view callsign, std::string_view port);

// The port the Set-Up panel's radio item stands for: "COM1" .. "COM4", or "NONE" for the last
// item and for no selection.
std::string_view PortOfItem(int item);

// Writes the configuration under a temporary name beside it, flushed to the disk, then renamed
// over the old file: a crash or a full disk leaves the old file or the whole new one, never a
// damaged or empty one. A name that stands for anything but a regular file (a FIFO, a device,
// a folder), itself or through its links, is refused untouched and without waiting. False,
// with `error` set to one line, when it cannot be written.
bool WriteConfigurationFile(const std::filesystem::path& path, std::string_view text,
                            std::string& error);

}  // namespace tarnwick
