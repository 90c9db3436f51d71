// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "receiver/wav_hell.h"

namespace tarnwick {

// The deep view of every whole block of `wav` (any recording, as RenderHellOfWav reads it) as one
// bare picture, from a freshly started view: kDeepHellHeight (1120) rows, HellColumnsOf(blocks)
// columns. Column c holds blocks 14c to 14c + 13, block b at row 13 − (b mod 14) of each
// line's cell, line 0 (969.0 Hz) at the top. Pixels of a last column that no block reached
// stay white. The grey scale is the view's own, measured block by block from the noise as the
// live view measures it.
WavHellResult RenderDeepHellOfWav(const std::filesystem::path& wav, int channel = 0);

}  // namespace tarnwick
