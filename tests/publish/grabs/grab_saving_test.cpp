// SPDX-License-Identifier: GPL-3.0-or-later
// The grabs on their way to the disk: every grab under names of its own, whatever the clock
// did; old grabs removed by the time really elapsed for this run's own; a worker that takes
// grabs without ever making the giver wait, holds only a few, and lets go at exit within its
// bound; a full folder told once, and once when it takes pictures again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "fakes/fake_station.h"
#include "publish/grabs/grab_names.h"
#include "publish/grabs/grab_notice.h"
#include "publish/grabs/grab_saver.h"
#include "publish/grabs/grab_worker.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// 2026-12-15 20:21:09 UTC.
constexpr std::time_t kGrabTime = 1797366069;
constexpr std::time_t kDay = 86400;

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A grab's two pictures, their bytes saying which grab they are of.
GrabPictures PicturesOf(const std::string& label) {
  return {{"hell", std::make_shared<const std::string>("hell of " + label)},
          {"waterfall", std::make_shared<const std::string>("waterfall of " + label)}};
}

GrabJob JobOf(std::time_t when, const std::string& label) {
  return GrabJob{when, [label] { return PicturesOf(label); }};
}

// A monotonic clock the test moves.
struct SteadyClock {
  std::chrono::steady_clock::time_point now{};
  SteadyNow Reader() {
    return [this] { return now; };
  }
};

TEST(GrabNames, ACopyOfASecondIsNamedApartAndReadBack) {
  EXPECT_EQ(GrabFileName(kGrabTime, "hell"), "20261215T202109Z-hell.png");
  EXPECT_EQ(GrabFileName(kGrabTime, "hell", 1), "20261215T202109Z-hell.png");
  EXPECT_EQ(GrabFileName(kGrabTime, "waterfall", 2), "20261215T202109Z-2-waterfall.png");
  EXPECT_EQ(GrabTimeOf("20261215T202109Z-2-waterfall.png"), kGrabTime);
  EXPECT_EQ(GrabTimeOf(GrabFileName(kGrabTime, "hell", kMaxGrabCopies)), kGrabTime);
  for (const char* notOurs : {"20261215T202109Z-1-hell.png", "20261215T202109Z-02-hell.png",
                              "20261215T202109Z-1000-hell.png", "20261215T202109Z--hell.png",
                              "20261215T202109Z-x-hell.png", "20261215T202109Z-2-notes.png"}) {
    EXPECT_EQ(GrabTimeOf(notOurs), std::nullopt) << notOurs;
  }
}

// --grab-keep: only the grabber's own pictures, by the time in their names, and only files.
TEST(RemoveOldGrabs, RemovesTheGrabbersOwnOldPicturesAndNothingElse) {
  TempFolder folder;
  const std::time_t now = kGrabTime;  // 2026-12-15 20:21:09 UTC
  struct Case {
    const char* name;
    bool removed;
  };
  const Case files[] = {
      {"20261213T202108Z-hell.png", true},  // two days and a second old
      {"20261213T202108Z-waterfall.png", true},
      {"20261213T202108Z-spectrum.png", true},  // what earlier grabs saved
      {"20261213T202108Z-deep.png", true},
      {"20261213T202108Z-2-hell.png", true},  // a later grab of the same second
      {"20261213T202110Z-hell.png", false},   // a second under two days
      {"20261215T202109Z-hell.png", false},
      {"latest-hell.png", false},
      {"20261213T202108Z-hell.png.bak", false},
      {"20261213T202108Z-hell.PNG", false},
      {"x20261213T202108Z-hell.png", false},
      {"20261213T202108Z-notes.png", false},
      {"20261213T202108Z-02-hell.png", false},
      {"20261313T202108Z-hell.png", false},  // no such month: not a name the grabber writes
      {"20261213-202108-hell.png", false},
      {"2026121T3202108Z-hell.png", false},
  };
  for (const Case& f : files) std::ofstream(folder.Path() / f.name) << "picture";
  // Named like old grabs, but a folder and a link: the operator's, left alone.
  std::filesystem::create_directory(folder.Path() / "20261201T000000Z-hell.png");
  std::filesystem::create_symlink(folder.Path() / "latest-hell.png",
                                  folder.Path() / "20261201T000000Z-waterfall.png");

  std::string error;
  EXPECT_EQ(RemoveOldGrabs(folder.Path(), 2.0, now, {}, error), 5);
  EXPECT_EQ(error, "");
  for (const Case& f : files) {
    EXPECT_EQ(std::filesystem::exists(folder.Path() / f.name), !f.removed) << f.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "20261201T000000Z-hell.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "20261201T000000Z-waterfall.png"));
}

// A clock set back to a second already grabbed (an NTP step, a wrong clock put right): the
// later grab never takes the earlier one's place, nor the place of anything else standing
// under a name, and the latest names hold the newest grab.
TEST(GrabSaver, AGrabNeverReplacesAnEarlierOneWhateverTheClockSays) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "20261215T202109Z-3-waterfall.png");
  GrabSaver saver(folder.Path(), 0.0);
  for (const char* label : {"first", "second", "third"}) {
    ASSERT_EQ(saver.Save(kGrabTime, PicturesOf(label)), "") << label;
  }
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{
                "20261215T202109Z-hell.png", "20261215T202109Z-waterfall.png",
                "20261215T202109Z-2-hell.png", "20261215T202109Z-2-waterfall.png",
                "20261215T202109Z-3-waterfall.png",  // the operator's folder, left alone
                "20261215T202109Z-4-hell.png", "20261215T202109Z-4-waterfall.png",
                "latest-hell.png", "latest-waterfall.png"}));
  EXPECT_EQ(FileBytes(folder.Path() / "20261215T202109Z-hell.png"), "hell of first");
  EXPECT_EQ(FileBytes(folder.Path() / "20261215T202109Z-2-waterfall.png"), "waterfall of second");
  EXPECT_EQ(FileBytes(folder.Path() / "20261215T202109Z-4-hell.png"), "hell of third");
  EXPECT_EQ(FileBytes(folder.Path() / "latest-waterfall.png"), "waterfall of third");
}

// --grab-keep 1 while the clock jumps about: this run's pictures go by the time really elapsed
// since they were made, those of earlier runs by the times in their names.
TEST(GrabSaver, KeepsThisRunsPicturesForTheDaysReallyElapsed) {
  TempFolder folder;
  std::ofstream(folder.Path() / GrabFileName(kGrabTime - 2 * kDay, "hell")) << "an earlier run's";
  SteadyClock steady;
  GrabSaver saver(folder.Path(), 1.0, WriteGrabFile, steady.Reader());
  const std::string firstName = GrabFileName(kGrabTime, "hell");
  ASSERT_EQ(saver.Save(kGrabTime, PicturesOf("first")), "");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / GrabFileName(kGrabTime - 2 * kDay, "hell")))
      << "two days old by its name, and not this run's";

  struct Step {
    const char* what;
    std::time_t wallClock;             // what the clock says at the grab
    std::chrono::hours reallyElapsed;  // since the first grab
    bool firstKept;
  };
  const Step steps[] = {
      {"the clock set forward three days", kGrabTime + 3 * kDay, 1h, true},
      {"and back four", kGrabTime - kDay, 2h, true},
      {"23 hours on", kGrabTime - kDay + 21 * 3600, 23h, true},
      {"25 hours on", kGrabTime - kDay + 23 * 3600, 25h, false},
  };
  for (const Step& step : steps) {
    steady.now = std::chrono::steady_clock::time_point{} + step.reallyElapsed;
    ASSERT_EQ(saver.Save(step.wallClock, PicturesOf(step.what)), "") << step.what;
    EXPECT_EQ(std::filesystem::exists(folder.Path() / firstName), step.firstKept) << step.what;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / GrabFileName(step.wallClock, "hell")))
        << step.what << ": the grab just made";
  }
}

// A file step that fails at one name, as a full disk does.
struct FailingAt {
  std::string failing;
  bool operator()(const std::filesystem::path& path, const std::string& bytes,
                  std::string& error) const {
    if (path.filename().string().find(failing) != std::string::npos) {
      error = "cannot write " + path.string() + ": No space left on device";
      return false;
    }
    return WriteGrabFile(path, bytes, error);
  }
};

TEST(GrabSaver, AFailedFileLeavesTheLatestAsTheyWereAndOldGrabsStillGo) {
  TempFolder folder;
  std::ofstream(folder.Path() / GrabFileName(kGrabTime - 3 * kDay, "hell")) << "old";
  std::ofstream(folder.Path() / "latest-hell.png") << "before";
  GrabSaver saver(folder.Path(), 2.0, FailingAt{"Z-waterfall"});
  const std::string error = saver.Save(kGrabTime, PicturesOf("now"));
  EXPECT_NE(error.find("20261215T202109Z-waterfall.png: No space left on device"),
            std::string::npos)
      << error;
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::set<std::string>{"20261215T202109Z-hell.png", "latest-hell.png"}))
      << "the old grab removed, which on a full disk makes room; no half-written file";
  EXPECT_EQ(FileBytes(folder.Path() / "latest-hell.png"), "before");
}

// A disk that takes nothing until the test lets it: each file waits in the step. It lets go
// of the files, and sees the worker out of the step, before it goes.
class StalledDisk {
 public:
  ~StalledDisk() { OpenAndWaitForTheFiles(); }

  GrabFileStep Step() {
    return [this](const std::filesystem::path& path, const std::string& bytes, std::string& error) {
      std::unique_lock lock(mutex_);
      ++inside_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      const bool written = WriteGrabFile(path, bytes, error);
      --inside_;
      changed_.notify_all();
      return written;
    };
  }
  // Waits (boundedly) until a file waits in the step.
  bool WaitForAFile() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return inside_ > 0; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Lets the files through and waits (boundedly) until none is in the step.
  bool OpenAndWaitForTheFiles() {
    std::unique_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, 20s, [&] { return inside_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  bool open_ = false;
};

// What the worker told, gathered as the window's thread would take it.
struct NewsBoard {
  std::mutex mutex;
  std::condition_variable told;
  int calls = 0;
  void Told() {
    std::lock_guard lock(mutex);
    ++calls;
    told.notify_all();
  }
};

std::vector<GrabNews> WaitForEnds(GrabWorker& worker, NewsBoard& board, std::size_t ends) {
  std::vector<GrabNews> all;
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    for (GrabNews& news : worker.TakeNews()) all.push_back(std::move(news));
    const auto over = static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [](const GrabNews& n) { return n.over; }));
    if (over >= ends || std::chrono::steady_clock::now() > giveUp) return all;
    std::unique_lock lock(board.mutex);
    board.told.wait_for(lock, 50ms);
  }
}

// A disk that stalls for minutes: the grabs keep being handed over without the giver waiting,
// the worker holds only kMaxWaiting of them besides the one it saves, the oldest waiting ones
// give way and are told as not saved; once the disk answers, the rest are saved in order.
TEST(GrabWorker, AStalledDiskNeverHoldsUpTheGiverAndHoldsOnlyAFewGrabs) {
  TempFolder folder;
  StalledDisk disk;
  NewsBoard board;
  GrabWorker worker(GrabSaver(folder.Path(), 0.0, disk.Step()), [&] { board.Told(); });
  worker.Queue(JobOf(kGrabTime, "0"));
  ASSERT_TRUE(disk.WaitForAFile());
  // Grabs 1 to 6 while the first waits for the disk: 1 to 4 give way to the newer ones.
  for (int k = 1; k <= 6; ++k) worker.Queue(JobOf(kGrabTime + 60 * k, std::to_string(k)));
  disk.Open();
  const std::vector<GrabNews> news = WaitForEnds(worker, board, 7);

  std::vector<std::string> told;
  for (const GrabNews& n : news) {
    const std::string stamp = std::to_string((n.when - kGrabTime) / 60);
    if (!n.over) told.push_back(stamp + " pictures");
    if (n.over) told.push_back(stamp + (n.error.empty() ? " saved" : " dropped"));
  }
  EXPECT_EQ(told, (std::vector<std::string>{"0 pictures", "1 dropped", "2 dropped", "3 dropped",
                                            "4 dropped", "0 saved", "5 pictures", "5 saved",
                                            "6 pictures", "6 saved"}));
  for (const GrabNews& n : news) {
    if (!n.error.empty()) {
      EXPECT_NE(n.error.find("was dropped unsaved: the disk had not yet taken"), std::string::npos)
          << n.error;
    }
  }
  EXPECT_EQ(FileBytes(folder.Path() / "latest-hell.png"), "hell of 6");
  EXPECT_EQ(FilesIn(folder.Path()).size(), 2u + 3u * 2u);
  EXPECT_GT(board.calls, 0);
}

TEST(GrabWorker, AtExitWhatTheDiskTakesWithinTheBoundIsSavedAndTheRestGivenUpWithAWord) {
  {
    TempFolder folder;
    NewsBoard board;
    GrabWorker worker(GrabSaver(folder.Path(), 0.0), [&] { board.Told(); });
    for (int k = 0; k < GrabWorker::kMaxWaiting; ++k) {
      worker.Queue(JobOf(kGrabTime + k, std::to_string(k)));
    }
    EXPECT_EQ(worker.Finish(20s), "");
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u + 2u * GrabWorker::kMaxWaiting);
    EXPECT_EQ(FileBytes(folder.Path() / "latest-hell.png"),
              "hell of " + std::to_string(GrabWorker::kMaxWaiting - 1));
  }
  {
    TempFolder folder;
    StalledDisk disk;
    NewsBoard board;
    GrabWorker worker(GrabSaver(folder.Path(), 0.0, disk.Step()), [&] { board.Told(); });
    worker.Queue(JobOf(kGrabTime, "0"));
    ASSERT_TRUE(disk.WaitForAFile());
    worker.Queue(JobOf(kGrabTime + 60, "1"));
    // Returns although the disk never answers within it.
    const std::string word = worker.Finish(100ms);
    EXPECT_EQ(word,
              "the pictures of 2 grabs (the last of 2026-12-15 20:22:09 UTC) were not all saved: "
              "the disk did not take them within 0.1 s of the way out");
    worker.Queue(JobOf(kGrabTime + 120, "2"));  // too late: taken no more
    const std::vector<GrabNews> news = worker.TakeNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_FALSE(news[0].over) << "the first grab's pictures, made before the disk stalled";
    // The file the disk held is finished whole; no other is begun.
    ASSERT_TRUE(disk.OpenAndWaitForTheFiles());
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"20261215T202109Z-hell.png"});
  }
}

// The page's pictures of the period so far (a station just started) go to the page, and are
// no grab: no file, no news of an end, no word when they give way to a grab on a stalled disk,
// not counted among the grabs left unsaved at the way out.
TEST(GrabWorker, ThePagesPicturesAreToldButNeitherSavedNorCountedAsGrabs) {
  const auto pageJob = [](std::time_t when) {
    GrabJob job = JobOf(when, "the page");
    job.pageOnly = true;
    return job;
  };
  {
    TempFolder folder;
    NewsBoard board;
    GrabWorker worker(GrabSaver(folder.Path(), 0.0), [&] { board.Told(); });
    worker.Queue(pageJob(kGrabTime - 30));
    worker.Queue(JobOf(kGrabTime, "0"));
    const std::vector<GrabNews> news = WaitForEnds(worker, board, 1);
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].when, kGrabTime - 30);
    EXPECT_FALSE(news[0].over);
    ASSERT_EQ(news[0].pictures.size(), 2u);
    EXPECT_EQ(*news[0].pictures[0].png, "hell of the page");
    EXPECT_EQ(news[2].when, kGrabTime);
    EXPECT_TRUE(news[2].over);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u + 2u) << "the grab's pictures alone";
    EXPECT_EQ(FileBytes(folder.Path() / "latest-hell.png"), "hell of 0");
  }
  {
    TempFolder folder;
    StalledDisk disk;
    NewsBoard board;
    GrabWorker worker(GrabSaver(folder.Path(), 0.0, disk.Step()), [&] { board.Told(); });
    worker.Queue(JobOf(kGrabTime, "0"));
    ASSERT_TRUE(disk.WaitForAFile());
    worker.Queue(pageJob(kGrabTime + 10));
    worker.Queue(JobOf(kGrabTime + 60, "1"));
    worker.Queue(JobOf(kGrabTime + 120, "2"));  // the page's pictures give way, unsaid
    worker.Queue(pageJob(kGrabTime + 130));     // and push no grab out
    worker.Queue(pageJob(kGrabTime + 140));
    const std::string word = worker.Finish(100ms);
    EXPECT_EQ(word,
              "the pictures of 3 grabs (the last of 2026-12-15 20:23:09 UTC) were not all saved: "
              "the disk did not take them within 0.1 s of the way out");
    for (const GrabNews& n : worker.TakeNews()) {
      EXPECT_FALSE(n.over) << "nothing dropped, nothing told as over: " << n.error;
    }
    ASSERT_TRUE(disk.OpenAndWaitForTheFiles());
  }
}

// A folder that fills up and is emptied again, with grabs all the while: one line when it
// fails, none while it goes on failing, one when it takes pictures again; only the first fault
// of the run is worth a box.
TEST(GrabNotice, AFaultIsToldOnceAndItsEndOnce) {
  GrabNotice notice;
  struct Case {
    std::string error;
    std::string said;
    bool firstFault;
  };
  const Case cases[] = {
      {"", "", false},
      {"disk full", "Cannot save the pictures: disk full", true},
      {"disk full", "", false},
      {"cannot remove x", "", false},
      {"", "The pictures are saved again (3 grabs could not be saved)", false},
      {"", "", false},
      {"disk full", "Cannot save the pictures: disk full", false},
      {"", "The pictures are saved again (1 grab could not be saved)", false},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const GrabNotice::Word word = notice.Over(cases[k].error);
    EXPECT_EQ(word.text, cases[k].said) << "grab " << k;
    EXPECT_EQ(word.firstFault, cases[k].firstFault) << "grab " << k;
  }
}

}  // namespace
}  // namespace tarnwick
