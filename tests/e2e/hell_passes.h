// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "base/pixel_surface.h"
#include "receiver/live_display.h"

namespace tarnwick::testing {

// A Hell picture read back pass by pass: for each channel, whether the pixel that pass p
// painted is printed (darker than mid-grey). Pass p stands in column p / 14 at HellRow
// 13 - p % 14 of the channel, as the display builds its columns from the bottom up.
struct HellPasses {
  std::array<std::vector<bool>, kHellChannels> printed;

  int Count() const { return static_cast<int>(printed[0].size()); }
  bool Printed(int channel, int pass) const {
    return pass >= 0 && pass < Count() && printed[static_cast<size_t>(channel)][pass];
  }
};

// The Hell display as the window holds it (521 × 280, channel 0 at the top), out of the grab
// of it, which stands its channels the other way up beside its caption and scale.
QImage HellDisplayOfGrab(const QImage& grab);

// The first `passes` passes of `picture` (280 rows, at least passes / 14 columns, whole
// columns only).
HellPasses PassesOf(const QImage& picture, int passes);
HellPasses PassesOf(const PixelSurface& picture, int passes);

// Whether `heard`, the Hell display of a station that listened to a sound card while `sent`'s
// audio was played into it, shows the text as `sent` (the file's own picture) does.
//
// The station's blocks start wherever the capture happened to start, not on the file's block
// boundaries, so each of its passes straddles two of the file's blocks: a pass at a tone's
// edge hears part of a tone block and may print or not where the file's own pass did the
// other. The picture is therefore placed on the file's where they disagree least, over all
// ten channels, and then:
//
// - In channels 5 and 6, where the 1000 Hz tone prints solidly, `heard` has the same runs of
//   printed passes as `sent`, every run moved by one and the same shift at its start and one
//   and the same at its end, each at most one pass: the straddle is the same for every edge
//   of one kind. Silence has no runs, a wrong rate stretches them, and a block lost or doubled
//   between the text's first tone and its last moves the runs after it against those before.
// - Channels 0 to 3 and 8 and 9, 10 Hz and more away from the tone, agree pass for pass (white
//   in both): a tone on another frequency shows there.
// - Channels 4 and 7, on the tone's skirts, print faintly or not depending on the straddle:
//   whatever `heard` prints there is within one pass of a pass printed in `sent`.
// - Before and after the text, every finished column of `heard` is white in every channel:
//   nothing else reached the station.
::testing::AssertionResult HeardAsSent(const HellPasses& sent, const HellPasses& heard);

}  // namespace tarnwick::testing
