#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The names of the grabbed pictures. Each grab has its own, by the UTC date and time it was
// made ("20261215T202100Z-hell.png", "...-waterfall.png"), and the newest is also under a
// fixed name ("latest-hell.png", "latest-waterfall.png") for a page or an uploader that
// always wants the newest.

// The name the picture `what` ("hell", "waterfall") of a grab at `when` gets.
std::string GrabFileName(std::time_t when, std::string_view what);
// The fixed name of the newest picture `what`.
std::string LatestFileName(std::string_view what);

// When the grab named `name` was made, for a name the grabber gives and nothing else: the UTC
// stamp, a dash, one of the grabber's pictures ("hell", "waterfall", and "spectrum", which
// earlier grabs saved), ".png".
std::optional<std::time_t> GrabTimeOf(std::string_view name);

// Removes the grabbed pictures in `folder` made more than `keepDays` days before `now`: the
// regular files whose names GrabTimeOf reads, and nothing else (not the latest pictures, not a
// link, not a file the operator put there under another name). Returns how many went; a file
// that cannot be removed is named in `error` and the others are still removed.
int RemoveOldGrabs(const std::filesystem::path& folder, double keepDays, std::time_t now,
                   std::string& error);

}  // namespace tarnwick
