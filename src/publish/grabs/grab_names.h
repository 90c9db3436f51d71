// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The names of the grabbed pictures. Each grab has its own, by the UTC date and time it was
// made ("20261215T202100Z-hell.png", "...-waterfall.png"), and the newest is also under a
// fixed name ("latest-hell.png", "latest-waterfall.png") for a page or an uploader that
// always wants the newest. A clock set back can bring a grab to a time whose name an earlier
// one already has: the later grab is then a copy of that time, "20261215T202100Z-2-hell.png",
// and never takes the earlier one's place.

// The name the picture `what` ("hell", "waterfall") of a grab at `when` gets; `copy` 1 for the
// first grab of that second, 2 and up for later ones.
std::string GrabFileName(std::time_t when, std::string_view what, int copy = 1);
// The fixed name of the newest picture `what`.
std::string LatestFileName(std::string_view what);

// The highest copy a second can have: a clock set back again and again over the same second
// does not make names without end.
inline constexpr int kMaxGrabCopies = 999;

// When the grab named `name` was made, for a name the grabber gives and nothing else: the UTC
// stamp, a copy's number, a dash, one of the grabber's pictures ("hell", "waterfall", and
// "spectrum", which earlier grabs saved), ".png".
std::optional<std::time_t> GrabTimeOf(std::string_view name);

// The pictures this run made, by name, each with the real time elapsed since (in days, by the
// monotonic clock): neither a clock set back nor one set forward changes how old they are.
using OwnGrabAges = std::map<std::string, double, std::less<>>;

// Removes the grabbed pictures in `folder` made more than `keepDays` days before `now`: the
// regular files whose names GrabTimeOf reads, and nothing else (not the latest pictures, not a
// link, not a file the operator put there under another name). A picture of this run's (in
// `own`) goes by the time really elapsed since it was made, whatever its name says; the others
// by the time in their names. Returns how many went; a file that cannot be removed is named in
// `error` and the others are still removed.
int RemoveOldGrabs(const std::filesystem::path& folder, double keepDays, std::time_t now,
                   const OwnGrabAges& own, std::string& error);

}  // namespace tarnwick
