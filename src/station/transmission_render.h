// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "state/station_state.h"
#include "transmitter/air_path.h"

namespace tarnwick {

// The Speed group's item for a speed factor (1, 2 or 4), or -1 for any other.
int SpeedItemFor(int speedFactor);

// Plays `text` (in the window's 8-bit form) through the station as it would go out live: the
// station starts without a window or devices, the text stands in the transmit box, Tx ON is
// pressed and every played buffer is refilled by the station itself. `take` gets every block
// the station plays: the two silent blocks of Tx ON, the silent first refill, one block per
// element until the text and the queue are used up, then one silent block. Returns false for
// a speed factor other than 1, 2 or 4, or when `take` refuses a block.
//
// `folder` is where the station looks for its configuration, as the live station does in its
// working directory; neither the callsign nor the port changes the Hell audio.
bool RenderTransmission(std::string_view text, int speedFactor, const std::string& folder,
                        const std::function<bool(const AudioBlock&)>& take);

// How many blocks RenderTransmission plays for `text`, counted without building one: the
// element queue's length is followed block by block as the refill takes from it and the
// text fetch adds to it. 0 for a speed factor other than 1, 2 or 4.
std::int64_t TransmissionBlockCount(std::string_view text, int speedFactor);

// Whether audio of `samples` samples needs the RF64 form of WAV: a plain WAV counts its bytes
// in 32 bits, which wrap past 4 GiB.
bool NeedsRf64(std::int64_t samples);

// Reports the blocks written so far out of the whole transmission.
using RenderProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes what RenderTransmission plays to a WAV file of the station's format, as RF64 when
// the audio is too long for a plain WAV. The file appears under `path` only when complete:
// it is written beside it under another name and renamed at the end. False, with `error` set
// to one line, when it cannot be written. `progress`, when given, hears of every block.
// `air`, when given, makes every block what a far station hears (a weak tone in noise).
bool WriteTransmissionWav(std::string_view text, int speedFactor, const std::string& folder,
                          const std::string& path, std::string& error,
                          const RenderProgress& progress = {}, AirPath* air = nullptr);

}  // namespace tarnwick
