// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/station_description.h"

namespace tarnwick {

namespace {

// At most `limit` characters, never cutting a UTF-8 character in two, and nothing that is not
// printable: the text is drawn on pictures and written into a page.
std::string Shown(const std::optional<std::string>& value) {
  std::string out;
  if (!value) return out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < value->size(); ++i) {
    const auto byte = static_cast<unsigned char>((*value)[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    const bool starts = (byte & 0xC0) != 0x80;
    if (starts && ++characters > kDescriptionMaxLength) break;
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace

StationDescription DescriptionOf(const SettingsFile& settings) {
  return StationDescription{Shown(settings.Get(kLocatorSetting)),
                            Shown(settings.Get(kReceiverSetting)),
                            Shown(settings.Get(kAntennaSetting))};
}

}  // namespace tarnwick
