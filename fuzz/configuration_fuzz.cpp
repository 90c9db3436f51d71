// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file, whatever a text editor or a broken disk left in it. Read whole and
// piece by piece, it gives the same two words, neither longer than its field allows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tarnwick::ConfigurationWords whole = tarnwick::ParseConfiguration(text);
  if (whole.callsign.size() > tarnwick::kCallsignMaxLength) __builtin_trap();
  if (whole.port.size() > tarnwick::kPortNameMaxLength + 1) __builtin_trap();

  tarnwick::ConfigurationScanner scanner;
  const std::size_t step = size == 0 ? 1 : 1 + data[0] % 7;
  for (std::size_t at = 0; at < size && !scanner.Done(); at += step) {
    scanner.Feed(text.substr(at, step));
  }
  const tarnwick::ConfigurationWords pieces = scanner.Finish();
  if (pieces.callsign != whole.callsign || pieces.port != whole.port ||
      pieces.count != whole.count) {
    __builtin_trap();
  }
  return 0;
}
