// SPDX-License-Identifier: GPL-3.0-or-later
// A station's claim on its folder: a second station is turned away, naming the first, and a
// station that has gone, however it went, leaves the folder free.
#include "base/folder_lock.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

TEST(FolderLock, ASecondStationIsTurnedAwayUntilTheFirstHasGone) {
  testing::TempFolder folder;
  std::string error;
  auto first = std::make_unique<FolderLock>();
  ASSERT_EQ(first->Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
  // A second claim, even from the same process, is another open file: the lock refuses it.
  FolderLock second;
  EXPECT_EQ(second.Take(folder.Path(), error), FolderLock::Answer::Held);
  EXPECT_EQ(error, "the folder " + folder.Path().string() + " is in use by another station " +
                       "(process " + std::to_string(getpid()) +
                       "): give each station a folder of its own (--folder)");
  first.reset();
  EXPECT_EQ(second.Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
}

// A station killed outright (kill -9) cannot clean up: the kernel lets its lock go.
TEST(FolderLock, AStationKilledOutrightLeavesTheFolderFree) {
  testing::TempFolder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock lock;
    std::string error;
    const char said = lock.Take(folder.Path(), error) == FolderLock::Answer::Taken ? 'y' : 'n';
    (void)!write(ready[1], &said, 1);
    pause();
    _exit(0);
  }
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  ASSERT_EQ(said, 'y');
  std::string error;
  FolderLock mine;
  EXPECT_EQ(mine.Take(folder.Path(), error), FolderLock::Answer::Held);
  EXPECT_NE(error.find("(process " + std::to_string(child) + ")"), std::string::npos) << error;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
  close(ready[0]);
  close(ready[1]);
}

// A service's sandbox shows another station's folder read-only: the lock file cannot be opened
// for writing there, and the folder is still another station's. (The read-only view is made in
// a mount namespace of a child's own, where the machine lets the test make one.)
TEST(FolderLock, AFolderSeenReadOnlyIsStillTheOtherStationsOwn) {
  testing::TempFolder folder;
  std::string error;
  FolderLock first;
  ASSERT_EQ(first.Take(folder.Path(), error), FolderLock::Answer::Taken) << error;
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char said = 's';  // skipped: no read-only view could be made
    const char* at = folder.Path().c_str();
    if (unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount(at, at, nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, at, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
      FolderLock second;
      std::string why;
      const FolderLock::Answer got = second.Take(folder.Path(), why);
      said = got == FolderLock::Answer::Held ? 'h' : got == FolderLock::Answer::Taken ? 't' : 'n';
    }
    (void)!write(answer[1], &said, 1);
    _exit(0);
  }
  char said = 0;
  ASSERT_EQ(read(answer[0], &said, 1), 1);
  waitpid(child, nullptr, 0);
  close(answer[0]);
  close(answer[1]);
  if (said == 's') GTEST_SKIP() << "no mount namespace for the test";
  EXPECT_EQ(said, 'h') << "t: taken beside the first station, n: not lockable";
}

TEST(FolderLock, AFolderWhereNoLockCanBeMadeIsSaidSo) {
  testing::TempFolder folder;
  std::string error;
  FolderLock lock;
  EXPECT_EQ(lock.Take(folder.Path() / "missing", error), FolderLock::Answer::NotLockable);
  EXPECT_NE(error.find("cannot lock the folder: "), std::string::npos) << error;
}

}  // namespace
}  // namespace tarnwick
