// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/grabs/grab_saver.h"

#include <system_error>

#include "base/replacing_file.h"
#include "publish/grabs/grab_names.h"

namespace tarnwick {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kLeftUnsaved = "the station left before they were saved";

bool Taken(const std::filesystem::path& path) {
  std::error_code ec;
  // Whatever stands under the name, a dangling link too, is not ours to replace.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool WriteGrabFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error) {
  ReplacingFile file;
  if (!file.Open(path, ReplacingFile::Target::RegularFileOnly) ||
      !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
    error = file.Error();
    return false;
  }
  return true;
}

GrabSaver::GrabSaver(std::filesystem::path folder, double keepDays, GrabFileStep write,
                     SteadyNow steadyNow)
    : folder_(std::move(folder)),
      keepDays_(keepDays),
      write_(std::move(write)),
      steadyNow_(std::move(steadyNow)) {}

std::string GrabSaver::Save(std::time_t when, const GrabPictures& pictures,
                            const std::atomic<bool>* stop, std::vector<std::string>* saved) {
  if (folder_.empty()) return {};
  std::string error = Write(when, pictures, stop, saved);
  // Old grabs go also when this one failed: on a full disk that is what makes room again.
  if (keepDays_ > 0.0 && !(stop != nullptr && stop->load())) {
    const std::string pruneError = Prune(when);
    if (error.empty()) error = pruneError;
  }
  return error;
}

std::string GrabSaver::Write(std::time_t when, const GrabPictures& pictures,
                             const std::atomic<bool>* stop, std::vector<std::string>* saved) {
  const auto stopped = [stop] { return stop != nullptr && stop->load(); };
  std::string error;
  const int copy = FreeCopy(when, pictures, error);
  if (copy == 0) return error;
  // The time-named pictures first: a failure there leaves the latest ones as they were.
  const auto wrote = [saved](const std::string& name) {
    if (saved != nullptr) saved->push_back(name);
  };
  for (const GrabPicture& picture : pictures) {
    if (picture.latestOnly) continue;
    if (stopped()) return kLeftUnsaved;
    const std::string name = GrabFileName(when, picture.what, copy);
    if (!write_(folder_ / name, *picture.png, error)) return error;
    wrote(name);
    if (keepDays_ > 0.0) made_.insert_or_assign(name, steadyNow_());
  }
  for (const GrabPicture& picture : pictures) {
    if (stopped()) return kLeftUnsaved;
    const std::string name = LatestFileName(picture.what);
    if (!write_(folder_ / name, *picture.png, error)) return error;
    wrote(name);
  }
  return {};
}

int GrabSaver::FreeCopy(std::time_t when, const GrabPictures& pictures, std::string& error) const {
  for (int copy = 1; copy <= kMaxGrabCopies; ++copy) {
    bool free = true;
    for (const GrabPicture& picture : pictures) {
      free =
          free && (picture.latestOnly || !Taken(folder_ / GrabFileName(when, picture.what, copy)));
    }
    if (free) return copy;
  }
  error = "cannot write " + (folder_ / GrabFileName(when, pictures.front().what)).string() +
          ": every copy of that second's names is taken";
  return 0;
}

std::string GrabSaver::Prune(std::time_t now) {
  const auto steadyNow = steadyNow_();
  OwnGrabAges own;
  for (const auto& [name, made] : made_) {
    own.emplace(name, std::chrono::duration<double>(steadyNow - made).count() / kSecondsPerDay);
  }
  std::string error;
  RemoveOldGrabs(folder_, keepDays_, now, own, error);
  // Those past their days are forgotten once gone, so the list holds no more than the days
  // kept of this run's grabs.
  for (auto it = made_.begin(); it != made_.end();) {
    const bool past = own.at(it->first) > keepDays_;
    it = past && !Taken(folder_ / it->first) ? made_.erase(it) : std::next(it);
  }
  return error;
}

}  // namespace tarnwick
