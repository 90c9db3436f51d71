// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_names.h"

#include <system_error>

namespace tarnwick {

namespace {

// Writes and reads back the file names of grabbed pictures, and clears out old ones by them.
// GrabFileName builds a name from a UTC second, a picture and a copy number; GrabTimeOf takes one
// apart and accepts it only if GrabFileName would give the same name again. RemoveOldGrabs relies
// on that strictness, since a name that does not read back is never deleted.
constexpr std::string_view kPictures[] = {"hell", "waterfall", "spectrum", "deep"};
// "20261215T202100Z-"
constexpr std::size_t kStampLength = 17;

bool Digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Empty text is no number, so a name with nothing before its dash is refused.
  return !text.empty();
}

// Expects text that Digits has passed, short enough for an int.
int Number(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// The copy's number at the start of `rest` ("2-hell.png"), taking it off; 1 when there is none.
// Only a number the grabber writes: 2 to kMaxGrabCopies, without a leading zero.
std::optional<int> TakeCopy(std::string_view& rest) {
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return 1;
  const std::string_view number = rest.substr(0, dash);
  // Digits comes first: it refuses empty text, so number[0] exists. Three digits at most keep the
  // copy within kMaxGrabCopies.
  if (!Digits(number) || number.size() > 3 || number[0] == '0') return std::nullopt;
  const int copy = Number(number);
  if (copy < 2) return std::nullopt;
  rest.remove_prefix(dash + 1);
  return copy;
}

}  // namespace

std::string GrabFileName(std::time_t when, std::string_view what, int copy) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string name(stamp);
  // The first grab of a second carries no number, which is why TakeCopy refuses a written 1.
  if (copy > 1) name.append("-").append(std::to_string(copy));
  return name + "-" + std::string(what) + ".png";
}

std::string LatestFileName(std::string_view what) {
  return "latest-" + std::string(what) + ".png";
}

std::optional<std::time_t> GrabTimeOf(std::string_view name) {
  // 20261215T202100Z-hell.png, 20261215T202100Z-2-hell.png
  if (name.size() < kStampLength + 1 || !Digits(name.substr(0, 8)) || name[8] != 'T' ||
      !Digits(name.substr(9, 6)) || name[15] != 'Z' || name[16] != '-') {
    return std::nullopt;
  }
  std::string_view rest = name.substr(kStampLength);
  const std::optional<int> copy = TakeCopy(rest);
  if (!copy) return std::nullopt;
  bool ours = false;
  for (std::string_view what : kPictures) ours = ours || rest == std::string(what) + ".png";
  if (!ours) return std::nullopt;
  std::tm utc{};
  utc.tm_year = Number(name.substr(0, 4)) - 1900;
  utc.tm_mon = Number(name.substr(4, 2)) - 1;
  utc.tm_mday = Number(name.substr(6, 2));
  utc.tm_hour = Number(name.substr(9, 2));
  utc.tm_min = Number(name.substr(11, 2));
  utc.tm_sec = Number(name.substr(13, 2));
  // timegm takes the fields as UTC; mktime would shift them by the local time zone.
  const std::time_t when = timegm(&utc);
  // Only a stamp the grabber could have written: timegm would carry a 13th month over.
  if (GrabFileName(when, rest.substr(0, rest.size() - 4), *copy) != name) return std::nullopt;
  return when;
}

int RemoveOldGrabs(const std::filesystem::path& folder, double keepDays, std::time_t now,
                   const OwnGrabAges& own, std::string& error) {
  const double oldest = static_cast<double>(now) - keepDays * 86400.0;
  int removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) {
    error = "cannot read " + folder.string() + ": " + ec.message();
    return 0;
  }
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::optional<std::time_t> made = GrabTimeOf(name);
    if (!made) continue;
    const auto ours = own.find(name);
    // Exactly keepDays old is still kept, by either measure.
    const bool old =
        ours != own.end() ? ours->second > keepDays : static_cast<double>(*made) < oldest;
    if (!old) continue;
    // The entry itself, not what a link names: a link is the operator's, never ours.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (std::filesystem::remove(entry.path(), ec)) {
      ++removed;
    } else if (ec) {
      // A file already gone gives false without an error code, so it is neither counted nor
      // reported. Of several failures, `error` names the last.
      error = "cannot remove " + entry.path().string() + ": " + ec.message();
    }
  }
  return removed;
}

}  // namespace tarnwick
