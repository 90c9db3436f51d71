// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "keying/hamlib_lines.h"
#include "keying/serial_lines.h"
#include "process/way_out/exit_deadline.h"
#include "process/way_out/exit_signals.h"

namespace tarnwick {

// How long the way out may take once the station is leaving: the window closing and the sound
// stopping. The sound devices' own waits are bounded well within it.
inline constexpr std::chrono::milliseconds kWayOut{2000};
// The pictures grabbed at exit are saved after the serial lines are lowered, outside kWayOut:
// each file reaches the disk before its name does, and on a disk that other programs keep busy
// that alone can take a second or more, which left the rest of the way out without its time.
// Pictures not saved by then are given up, with a word, the margin before it: the exit never
// waits for a disk that does not answer.
inline constexpr std::chrono::milliseconds kPicturesAtExit{5000};
inline constexpr std::chrono::milliseconds kPicturesAtExitMargin{500};
// The PTT let go at exit: a rig that does not take its PTT off at once is asked again on a new
// connection, which must not be cut short by the rest of the way out.
inline constexpr std::chrono::milliseconds kUnkeyAtExit =
    HamlibLines::kExitBound + std::chrono::milliseconds(500);

// The station program's way out, once its window's loop has ended, however that came about
// (Exit, a closed window, a signal): from here the process ends within kWayOut whatever the
// sound system does, a further signal ends it at once, and the transmitter is unkeyed before
// anything that could wait on a device. What is left (the devices' closing, the grab at exit)
// comes after.
void BeginWayOut(ExitDeadline& deadline, ExitSignals& exitSignals, SerialLines& serial, int status);

}  // namespace tarnwick
