// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "state/station_description.h"
#include "state/station_state.h"

namespace tarnwick {

// What the station is doing, for a person looking from elsewhere, one line each: the station
// and its dial, receiving or transmitting and what, the input's level while receiving ("Input:
// Noise -38 dBFS: good"), recording, the armed slots (in the
// station's local time, as they were set), and when the pictures were made. Texts the
// operator typed (the callsign, the beacon text) are 8-bit Latin-1 in the station and come out
// as UTF-8.
// The operator's description of the station (its locator, receiver and antenna) follows the
// station's line when the settings give any of it.
std::vector<std::string> StatusLines(const StationState& state, std::time_t picturesUtc,
                                     const StationDescription& who = {});

// The lines as the page's plain text.
std::string StatusText(const std::vector<std::string>& lines);

// The page: the status and the pictures (grown to the page's width, never below their own
// size, each pixel a square; a narrow screen scrolls them from their newest, right edge): the
// Hell display, the waterfall and, last as it is the tallest, the deep view; reloading itself
// every `refreshSeconds`. Pictures of 0 × 0 are not there yet.
struct PagePicture {
  int width = 0;
  int height = 0;
};
std::string PageHtml(const StationState& state, const std::vector<std::string>& status,
                     std::time_t picturesUtc, PagePicture hell, PagePicture waterfall,
                     int refreshSeconds, PagePicture deep = {});

// The size a PNG file gives in its header, or 0 × 0 when the bytes are no PNG.
PagePicture PngSize(const std::string& png);

}  // namespace tarnwick
