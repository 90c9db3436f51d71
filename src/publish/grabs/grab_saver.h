// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

// One picture of a grab as its file holds it: what it shows ("hell", "waterfall") and its PNG
// bytes, shared by the files, the page and whoever else takes them. A picture that is remade
// whole at every grab from what came before (the stack, the 24 hours) is kept only under its
// latest name: a copy every period would be the same hours again and again.
struct GrabPicture {
  std::string what;
  std::shared_ptr<const std::string> png;
  bool latestOnly = false;
};
using GrabPictures = std::vector<GrabPicture>;

// One grab on its way to the disk: when it was made by the wall clock (UTC), the time its
// names carry (the start of its grab period; 0 for `when`), and the step that makes its
// pictures' bytes from the pixels taken. That step, the PNG encoding, is slow next to a block,
// so it runs where the saving does and never on the window's thread.
// A job for the page alone (the pictures of the period so far, when the station starts) is
// encoded and handed to the page, never saved nor counted as a grab.
struct GrabJob {
  std::time_t when = 0;
  std::function<GrabPictures()> encode;
  std::time_t named = 0;
  bool pageOnly = false;
};

// Writes `bytes` whole under `path`, or leaves nothing of them there: false, with `error`
// naming the file and the cause.
using GrabFileStep = std::function<bool(const std::filesystem::path& path, const std::string& bytes,
                                        std::string& error)>;
// The station's own: a temporary file beside the name, synced to the disk and renamed into
// place; only ever a regular file under the name.
bool WriteGrabFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);

// The monotonic clock, which a step of the wall clock does not move.
using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// Saves grabs in a folder: each picture under a name of its own that no file of the folder
// has yet, then under its latest name, then (with days to keep) the old grabs removed. Made
// for one thread: the worker that saves.
class GrabSaver {
 public:
  // `folder` empty saves nothing. `keepDays` 0 keeps every grab.
  GrabSaver(std::filesystem::path folder, double keepDays, GrabFileStep write = WriteGrabFile,
            SteadyNow steadyNow = std::chrono::steady_clock::now);

  // Saves the pictures of the grab named by `when`. Empty when it did; otherwise the first
  // failure, naming the file and the cause, with no file left half-written and the latest names
  // left as they were when a time-named file failed. With `stop` set (the station has left
  // without it) it stops before the next file. `saved`, when given, gets the names written.
  std::string Save(std::time_t when, const GrabPictures& pictures,
                   const std::atomic<bool>* stop = nullptr,
                   std::vector<std::string>* saved = nullptr);

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::string Write(std::time_t when, const GrabPictures& pictures, const std::atomic<bool>* stop,
                    std::vector<std::string>* saved);
  // The first copy of the second `when` under which none of the pictures' names is taken.
  int FreeCopy(std::time_t when, const GrabPictures& pictures, std::string& error) const;
  std::string Prune(std::time_t now);

  std::filesystem::path folder_;
  double keepDays_;
  GrabFileStep write_;
  SteadyNow steadyNow_;
  // The pictures this run made, while they may be kept: when, by the monotonic clock.
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> made_;
};

}  // namespace tarnwick
