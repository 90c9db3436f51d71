// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace tarnwick {

// How long the station waits for a sound card's stream to open or to close, whichever library
// reads it. A stream that takes longer is taken for lost and left to itself (see CardWorker).
inline constexpr std::chrono::milliseconds kCardOpenBound{1000};
inline constexpr std::chrono::milliseconds kCardCloseBound{500};

}  // namespace tarnwick
