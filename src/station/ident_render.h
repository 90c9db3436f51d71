// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/station_state.h"

namespace tarnwick {

// Plays the audio identification for `callsign` through the station as it goes out live with
// no port configured: the station starts without a window or devices, builds the ident,
// goes on the air and is asked for CW I/D. `take` gets exactly the blocks the ident plays
// (15 or 29 blocks of the clip), and `ticks`, unless null, the key timeline of a keyed ident
// as one character '0' or '1' per 67 ms tick. False when `take` refuses a block or the
// callsign is the placeholder "NOCALL", which sends no ident.
bool RenderIdent(std::string_view callsign, const std::function<bool(const AudioBlock&)>& take,
                 std::string* ticks);

// Writes what RenderIdent plays to a WAV file of the station's format; the file appears under
// `path` only when complete. False, with `error` set to one line, when it cannot be written.
bool WriteIdentWav(std::string_view callsign, const std::string& path, std::string* ticks,
                   std::string& error);

}  // namespace tarnwick
